#pragma once
// Runs the timed routines of all behaviours. Owned by the Engine.
#include "engine/runtime/Coroutine.hpp"
#include <cstdint>
#include <vector>

#include "engine/runtime/LowestFreeSet.hpp"
#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

// Slots are split: what every resume reads (leaf, generation, state) sits in
// a dense array shared with the inline next-frame wait (detail::RoutineQueues);
// the rest (root frame, owner) is read only on start and end.
class RoutineScheduler : private detail::RoutineQueues {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Behaviour& owner, Routine r);
  void Stop(RoutineHandle h);
  void StopAll(Behaviour& owner);
  bool IsRunning(RoutineHandle h) const;
  size_t liveCount() const { return live_; }

  // Frame phases, called by the Engine.
  void BeginFrame(uint64_t frame);
  void RunFrameAndTimed(double scaledTime, double realTime);
  void RunEndOfFrame();
  void StopAllRoutines();

  // Used by the awaitables.
  static RoutineScheduler* Current() { return static_cast<RoutineScheduler*>(detail::g_resuming); }
  void WaitScaled(std::coroutine_handle<> leaf, float seconds);
  void WaitReal(std::coroutine_handle<> leaf, float seconds);
  void WaitEndOfFrame(std::coroutine_handle<> leaf);
  void SetLeaf(std::coroutine_handle<> leaf);
  void MarkEnded();  // the current routine's outermost frame reached its end

  void setClock(double scaled, double real) {
    scaledNow_ = scaled;
    realNow_ = real;
  }

 private:
  using State = detail::RoutineState;
  using Entry = detail::RoutineEntry;
  struct SlotCold {
    Routine::Handle root;
    Behaviour* owner = nullptr;
    uint32_t ownerIndex = 0;  // position in owner->routines_, so ending is O(1)
  };
  struct Timed {
    uint32_t slot, generation;
    double wakeAt;
    uint64_t frame;
    bool real;
  };
  class Resuming;  // makes this the current scheduler for a scope

  bool waiting(uint32_t slot, uint32_t gen) const {
    return hot[slot].generation == gen && hot[slot].state == State::Waiting;
  }
  void runQueue(std::vector<Entry>& queue);
  void step(uint32_t slot);       // one step; the caller has made this current
  void afterStep(uint32_t slot);  // the step ended the routine or it was stopped
  void finish(uint32_t slot);     // destroys the frame, frees the slot
  bool valid(uint32_t slot, uint32_t gen) const {
    return slot < hot.size() && hot[slot].state != State::Free && hot[slot].generation == gen;
  }

  std::vector<SlotCold> cold_;
  LowestFreeSet free_;
  std::vector<Entry> frameNow_, endNow_, endNext_;
  std::vector<Timed> timed_, timedScratch_;
  uint64_t frame_ = 0;
  double scaledNow_ = 0, realNow_ = 0;
  size_t live_ = 0;
};

}  // namespace eng
