#pragma once
// Behaviours: components with an enabled flag whose hooks the engine calls.
#include <cstdint>
#include <vector>

#include "engine/scene/Component.hpp"

namespace eng {

class Collider2D;
class Collider;
struct Collision;
struct PointerEventData;
class Routine;

// Handle to a started routine; stays valid (and harmless) after the routine ends.
struct RoutineHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no routine
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Behaviour : public Component {
  CG_OBJECT(Behaviour)
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Hooks. Override only the ones a type needs: the frame loop visits only
  // behaviours whose type overrides OnFirstFrame / OnFrame / OnPhysicsStep.
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  // The player pressed on a collider of this object (enabled behaviours only).
  virtual void OnTapped() {}
  // Another 2D collider starts / stops overlapping a collider of this object.
  virtual void OnContactBegin(Collider2D& /*other*/) {}
  virtual void OnContactEnd(Collider2D& /*other*/) {}
  // 3D: a collider of this object starts / stops touching another (solid
  // colliders) or overlapping it (when either is a trigger). Delivered after
  // the physics step, like the 2D contacts.
  virtual void OnCollisionBegin(const Collision& /*collision*/) {}
  virtual void OnCollisionEnd(const Collision& /*collision*/) {}
  virtual void OnTriggerBegin(Collider& /*other*/) {}
  virtual void OnTriggerEnd(Collider& /*other*/) {}
  // UI pointer handlers.
  virtual void OnPointerDown(PointerEventData& /*e*/) {}
  virtual void OnPointerUp(PointerEventData& /*e*/) {}
  virtual void OnPointerClick(PointerEventData& /*e*/) {}

  // Timed routines hosted by this behaviour. The first step runs inside the call.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  // Engine bookkeeping.
  bool enabledHooksRan() const { return live_; }
  bool started() const { return started_; }

 private:
  friend class Engine;
  friend class SceneObject;
  friend class RoutineScheduler;
  bool enabled_ = true;
  bool live_ = false;     // OnEnabled ran and OnDisabled has not
  bool started_ = false;  // OnFirstFrame ran
  int32_t frameSlot_ = -1, physicsSlot_ = -1, startSlot_ = -1;
  std::vector<RoutineHandle> routines_;
};

}  // namespace eng
