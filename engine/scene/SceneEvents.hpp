#pragma once
// What a scene tells the engine that runs it. Scene objects and components
// reach their engine only through their scene's events, the way bodies reach
// their physics world through their ids: never through a process-wide engine.
// A scene with no events (templates, objects outside any engine) runs no hooks.
#include <vector>

namespace eng {

class Behaviour;
class Component;
class Routine;
class SceneObject;
struct RoutineHandle;

class SceneEvents {
 public:
  virtual void OnComponentAttached(Component& c) = 0;
  virtual void OnObjectActivated(SceneObject& o) = 0;    // became active in hierarchy
  virtual void OnObjectDeactivated(SceneObject& o) = 0;  // became inactive in hierarchy
  virtual void OnBehaviourEnabledChanged(Behaviour& b) = 0;
  // Before a subtree (root first) is freed: its disable and destroy steps.
  virtual void OnSubtreeDestroying(const std::vector<SceneObject*>& subtree) = 0;
  // Before a component is removed from its object.
  virtual void OnComponentDestroying(Component& c) = 0;
  virtual RoutineHandle StartRoutine(Behaviour& owner, Routine&& routine) = 0;
  virtual void StopRoutine(RoutineHandle h) = 0;
  virtual void StopAllRoutines(Behaviour& owner) = 0;

 protected:
  ~SceneEvents() = default;
};

}  // namespace eng
