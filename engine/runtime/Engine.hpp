#pragma once
// The engine: scenes, objects, the frame loop, time, routines and systems.
//
// Scenes know their engine (it is their SceneEvents); scene objects and
// components never ask a global. For the static facades (Time, Screen, engine
// random, the toolkit's host) Engine::Current() names the engine that is
// ticking, else the most recently built live one, and null once none is left.
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <span>
#include <vector>

#include "engine/identity/ObjectMap.hpp"
#include "engine/runtime/AssetStore.hpp"
#include "engine/runtime/HookList.hpp"
#include "engine/runtime/RoutineScheduler.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/runtime/SceneLoadResult.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneEvents.hpp"
#include "engine/scene/SceneGraph.hpp"

namespace eng {

class Engine;
class AssetDatabase;

// A subsystem with work at fixed points of the frame (physics, tweens, drawing...).
// Systems are created on first use through Engine::System<T>().
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput(Engine&) {}
  virtual void OnPhysicsWorldStep(Engine&, float /*fixedDt*/) {}
  // Once per frame after the physics steps (none or several); `alpha` is how
  // far the frame's time has run into the next step (0..1), for interpolation.
  virtual void OnPhysicsFrameDone(Engine&, float /*alpha*/) {}
  virtual void OnTaps(Engine&) {}
  virtual void OnTweens(Engine&) {}
  virtual void OnAnimate(Engine&) {}
  virtual void OnDraw(Engine&) {}
  // Preview only, before the guide steps run (the debug-draw list clears here).
  virtual void OnGuidesBegin(Engine&) {}
  // Before the objects of a scene are destroyed by a scene load.
  virtual void OnSceneUnloading(Engine&, Scene&) {}
  // Systems run in this order within a phase (lower first).
  virtual int order() const { return 0; }
};

// Where the last frame's time went, in milliseconds of wall time (the frame
// profiler reads it). `update` is taps, first-frame and every-frame hooks and
// routines; `animation` tweens and animators; `draw` the whole draw phase.
struct FramePhases {
  double input = 0, physics = 0, update = 0, animation = 0, draw = 0;
};

class Engine final : public SceneEvents {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();
  // The engine running the scene `o` is in; null outside any engine.
  static Engine* Of(const SceneObject& o);
  static Engine* Of(const Component& c) { return Of(c.gameObject()); }

  // One frame: input; physics steps (physics-step hooks, world step, contacts);
  // taps; first-frame then every-frame hooks; routines; tweens; animators;
  // drawing; end-of-frame routines; deferred destroys; a pending scene load.
  void Tick(float dt);
  // One frame as an editor shows a loaded scene: no input, physics, hooks or
  // time; the guide steps (OnDrawGuides) of enabled behaviours on active
  // objects, then drawing.
  void PreviewFrame();

  // Designer-time: scenes are loaded to be looked at or saved, not played
  // (--preview, --save-scene, the inspector). Only behaviours whose type is
  // marked designer-time (TypeInfo::designerTime: drawing, layout, editor
  // helpers) run creation and enable steps; the others stay as built.
  void setDesignerTime(bool on) { designerTime_ = on; }
  bool designerTime() const { return designerTime_; }

  TimeState& time() { return time_; }
  const FramePhases& framePhases() const { return phases_; }
  RoutineScheduler& routines() { return routines_; }
  // The asset database; defined by the assets layer, made on first use.
  AssetDatabase& assets();

  // ---- systems ----
  template <class T>
  T& System() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto* s = new T();
    addSystem(std::type_index(typeid(T)), std::unique_ptr<EngineSystem>(s));
    return *s;
  }
  // Systems every new engine makes when it is built, registered from static
  // initialisers by the modules linked in: a system that only works on what
  // others hold (the pointer router) is never asked for by name.
  using SystemMaker = void (*)(Engine&);
  static void AddStartingSystem(SystemMaker make);
  template <class T>
  T* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // The one system lookup for code without an engine at hand: the engine
  // running `c`'s scene, else (no component, or one outside any scene) the
  // current engine. Null when there is none. FindSystemFor makes nothing.
  static Engine* For(const Component* c) {
    Engine* e = c ? Of(*c) : nullptr;
    return e ? e : CurrentOrNull();
  }
  template <class T>
  static T* SystemFor(const Component* c = nullptr) {
    Engine* e = For(c);
    return e ? &e->System<T>() : nullptr;
  }
  template <class T>
  static T* FindSystemFor(const Component* c = nullptr) {
    Engine* e = For(c);
    return e ? e->FindSystem<T>() : nullptr;
  }

  // ---- scenes ----
  // The build list: build index -> scene file path (relative to the assets root).
  std::vector<std::string>& buildList() { return buildList_; }
  Scene& activeScene();
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Replaces the loaded scenes with a new empty scene (tests, tools).
  Scene& NewScene(std::string name = "Untitled", int buildIndex = -1);
  // Requests a load by build index at the end of this frame; its status
  // reaches TakeSceneLoadFailure when it fails.
  void LoadScene(int buildIndex);
  // Loads now. A failure (bad index, no loader, or what the loader reports:
  // file and JSON path) is logged once, returned, and kept as the last failure.
  SceneLoadResult LoadSceneNow(int buildIndex);
  SceneLoadResult LoadSceneFileNow(const std::string& path, int buildIndex = -1);
  // The last failed load since the previous call (loads now, deferred ones, a
  // start-up scene's hand-over), if any.
  std::optional<SceneLoadResult> TakeSceneLoadFailure() { return std::exchange(lastLoadFailure_, std::nullopt); }
  // Reads a scene file into the staging scene `into` and says how it went
  // (it does not log: the engine does). Installed once by the composition
  // root (InstallSceneFileLoader in assets/SceneFile.hpp).
  using SceneFileLoader = std::function<SceneLoadResult(Engine&, const std::string& path, Scene& into)>;
  void setSceneFileLoader(SceneFileLoader l) { sceneLoader_ = std::move(l); }
  const SceneFileLoader& sceneFileLoader() const { return sceneLoader_; }
  bool pendingSceneLoad() const { return pendingLoad_ >= 0; }
  void DontDestroyOnLoad(SceneObject& root);
  // Runs after each completed scene load.
  std::vector<std::function<void(Scene&)>>& sceneLoadedCallbacks() { return sceneLoaded_; }

  // ---- objects ----
  SceneObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Copies the subtree with every component's stored fields; references inside
  // the subtree point at the copies. Creation steps run inside the call.
  SceneObject* Clone(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Clone(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
  // Clones made while a clone is being created nest at most this deep; past
  // it, Clone throws (and every clone until the outermost one returns).
  static constexpr int kMaxCloneDepth = 32;
  template <class T>
  T* Clone(const T& component, Transform* parent = nullptr) {
    SceneObject* c = Clone(component.gameObject(), parent);
    return static_cast<T*>(SceneGraph::Counterpart(component, *c));
  }
  // Deferred to the end of the frame (or after `delay` seconds of scaled time).
  void Destroy(Object* o, float delay = 0);
  void DestroyImmediate(Object* o);

  // ---- finding (active objects in loaded scenes, hierarchy order) ----
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  SceneObject* Find(std::string_view name) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    visitComponents(includeInactive, [&](Component& c) {
      if (auto* t = dynamic_cast<T*>(&c)) {
        found = t;
        return false;
      }
      return true;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    visitComponents(includeInactive, [&](Component& c) {
      if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
      return true;
    });
    return out;
  }
  // Every loaded object of type T, settings assets and inactive objects included.
  template <class T>
  std::vector<T*> FindObjectsOfTypeAll() const {
    std::vector<T*> out;
    for (Object* o : allLoadedAssets())
      if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    if constexpr (std::is_base_of_v<Component, T>) {
      visitComponents(true, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
        return true;
      });
    }
    return out;
  }
  // Visits components of live scenes in hierarchy order; stop by returning false.
  void visitComponents(bool includeInactive, const std::function<bool(Component&)>& f) const;
  void visitObjects(bool includeInactive, const std::function<bool(SceneObject&)>& f) const;
  void visitObjectsOf(const Scene& s, bool includeInactive, const std::function<bool(SceneObject&)>& f) const;

  // ---- scene events (engine internals used by scene objects) ----
  void OnComponentAttached(Component& c) override;
  void OnObjectActivated(SceneObject& o) override;
  void OnObjectDeactivated(SceneObject& o) override;
  void OnBehaviourEnabledChanged(Behaviour& b) override;
  void OnSubtreeDestroying(const std::vector<SceneObject*>& subtree) override;
  void OnComponentDestroying(Component& c) override;
  RoutineHandle StartRoutine(Behaviour& owner, Routine&& routine) override;
  void StopRoutine(RoutineHandle h) override;
  void StopAllRoutines(Behaviour& owner) override;
  // Runs the creation and enable steps of the objects (scene load, clone).
  void AwakeObjects(const std::vector<SceneObject*>& objs);
  // The same for behaviours already listed in load order (a clone lists its
  // own): sorted by execution order unless `inOrder` says they are, then
  // created and enabled.
  void AwakeBehaviours(std::vector<Behaviour*>& bs, bool inOrder);
  // Calls f, logging any error at error level (with `where` as context).
  template <class F>
  void Guard(const Object& where, const char* hook, F&& f) {
    try {
      f();
    } catch (const std::bad_alloc& e) {
      // Out of memory is no behaviour's own error: the run reports it as a fault.
      LogHookError(where, hook, e.what());
      RunReport::Note(RunReport::Fault::FrameLoopException);
    } catch (const std::exception& e) {
      LogHookError(where, hook, e.what());
    } catch (...) {
      LogHookError(where, hook, "unknown error");
    }
  }
  static void LogHookError(const Object& where, const char* hook, const char* what);
  Scene* persistentScene() const { return persistent_; }

 private:
  std::unique_ptr<Scene> makeScene(std::string name, int buildIndex, Scene::Kind kind = Scene::Kind::Regular);
  void addSystem(std::type_index t, std::unique_ptr<EngineSystem> s);
  std::vector<Object*> allLoadedAssets() const;
  void runCreate(Behaviour& b);
  // Creation then enable step of each, skipping those freed or deactivated
  // meanwhile (and, for scene loads and clones, those already being destroyed).
  void createAndEnable(std::span<Behaviour* const> bs, bool skipDestroyPending);
  void enableBehaviour(Behaviour& b);
  void disableBehaviour(Behaviour& b);
  void unloadScene(Scene& s);
  void doPendingLoad();
  SceneLoadResult failLoad(std::string why);  // logs and keeps it
  void processDestroys();
  void runFirstFrames();
  void runFrames();
  void runPhysicsHooks();

  TimeState time_;
  FramePhases phases_;
  RoutineScheduler routines_;
  std::unique_ptr<AssetStore> assets_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
  // A phase may create a system lazily (the first tween of a frame makes the
  // tween system), which reallocates and re-sorts the list: walk by index and
  // find the current system again, so none runs twice and none is skipped.
  template <class F>
  void forEachSystem(F&& f) {
    for (size_t i = 0; i < systemOrder_.size(); ++i) {
      EngineSystem* s = systemOrder_[i];
      f(s);
      if (i >= systemOrder_.size() || systemOrder_[i] != s)
        for (size_t j = 0; j < systemOrder_.size(); ++j)
          if (systemOrder_[j] == s) { i = j; break; }
    }
  }
  std::vector<std::string> buildList_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // [0] is the active scene
  Scene* persistent_ = nullptr;
  SceneFileLoader sceneLoader_;
  std::optional<SceneLoadResult> lastLoadFailure_;
  static std::vector<SystemMaker>& StartingSystems();
  std::vector<std::function<void(Scene&)>> sceneLoaded_;
  int pendingLoad_ = -1;
  // Clones made by the creation steps of a clone, nested: bounded, so an
  // object that clones itself when created fails instead of never ending.
  int cloneDepth_ = 0;
  bool designerTime_ = false;
  bool cloneRunaway_ = false;
  // Creation passes running, innermost first. Each skips, by address, the
  // behaviours freed under it, so it needs no life token per behaviour.
  struct AwakePass {
    AwakePass* outer;
    ObjectMap freed;
  };
  AwakePass* awakePass_ = nullptr;
  void noteFreed(Behaviour& b) {
    for (AwakePass* p = awakePass_; p; p = p->outer) p->freed.set(&b, &b);
  }
  // Behaviours waiting for their first frame, then the every-frame and physics lists.
  HookList firstFrames_{HookListId::FirstFrame, HookList::Order::Arrival};
  HookList frames_{HookListId::Frame, HookList::Order::Execution};
  HookList physicsSteps_{HookListId::PhysicsStep, HookList::Order::Execution};
  std::vector<Ref<Object>> destroyQueue_;
  struct DelayedDestroy {
    Ref<Object> object;
    double at;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  double physicsAccumulator_ = 0;
};

}  // namespace eng
