#pragma once
// Behaviours: components with an enabled flag whose hooks the engine calls.
#include <cstdint>
#include <type_traits>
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

// Which hooks a behaviour type overrides; the frame loop only visits
// behaviours whose type overrides the hook, and only objects with a tap hook
// compete for taps.
enum HookFlags : uint32_t {
  kHookFirstFrame = 1,
  kHookFrame = 2,
  kHookPhysicsStep = 4,
  kHookTapped = 8,
  kHookDrawGuides = 16,
};

// Where a behaviour sits in one of the engine's hook lists (runtime/HookList).
struct HookSlot {
  enum class State : uint8_t { Absent, Pending, Listed };
  State state = State::Absent;
  uint32_t index = 0;  // into the list's pending or listed entries, by state
};
enum class HookListId : uint8_t { FirstFrame, Frame, PhysicsStep, Count };

class Behaviour : public Component {
  CG_OBJECT(Behaviour)
 public:
  Behaviour() : Component(BehaviourBase{}) {}
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Hooks. Override only the ones a type needs: the frame loop visits only
  // behaviours whose type overrides OnFirstFrame / OnFrame / OnPhysicsStep.
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  // The editor's guide step: runs only in preview (Engine::PreviewFrame),
  // never while the game plays, to fill the debug-draw list.
  virtual void OnDrawGuides() {}
  // The player pressed on a 2D or 3D collider of this object, and no UI
  // element took the press (enabled behaviours only; engine/pointer).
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
  RoutineHandle StartRoutine(Routine&& routine);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  // Engine bookkeeping.
  bool enabledHooksRan() const { return live_; }
  bool started() const { return started_; }

  // The hooks T overrides (HookFlags); read once when T is registered.
  template <class T>
  static constexpr uint32_t HooksOverriddenBy() {
    uint32_t h = 0;
    if (!std::is_same_v<decltype(&T::OnFirstFrame), void (Behaviour::*)()>) h |= kHookFirstFrame;
    if (!std::is_same_v<decltype(&T::OnFrame), void (Behaviour::*)()>) h |= kHookFrame;
    if (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Behaviour::*)()>) h |= kHookPhysicsStep;
    if (!std::is_same_v<decltype(&T::OnTapped), void (Behaviour::*)()>) h |= kHookTapped;
    if (!std::is_same_v<decltype(&T::OnDrawGuides), void (Behaviour::*)()>) h |= kHookDrawGuides;
    return h;
  }

 private:
  friend class Engine;
  friend class HookList;
  friend class SceneObject;
  friend class RoutineScheduler;
  bool enabled_ = true;
  bool live_ = false;     // OnEnabled ran and OnDisabled has not
  bool started_ = false;  // OnFirstFrame ran
  HookSlot hookSlots_[static_cast<size_t>(HookListId::Count)];
  std::vector<RoutineHandle> routines_;
};

// The behaviour `c` is, or null: a flag test, no dynamic_cast.
inline Behaviour* AsBehaviour(Component* c) { return c && c->isBehaviour() ? static_cast<Behaviour*>(c) : nullptr; }

}  // namespace eng
