#pragma once
// Runs the timed routines of all behaviours. Owned by the Engine.
#include "engine/runtime/Coroutine.hpp"
#include <cstdint>
#include <vector>

#include "engine/runtime/LowestFreeSet.hpp"
#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

// Slots are split: what every resume checks (generation, state) sits in a
// dense array; the rest (root frame, owner) is read only on start and end. A
// wait's queue entry carries the frame to resume, so a resume reads no slot
// beyond that check.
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
  void MarkEnded();  // the current routine's outermost frame reached its end

  // Used by a RowTable's StepRun (see Routine.hpp).
  bool RowWaiting(detail::RoutineId id) const { return waiting(id); }
  void RowKeep(const detail::RoutineEntry& e) { frameNext.push(e); }
  void RowResume(detail::RoutineId id, std::coroutine_handle<> leaf);

  void setClock(double scaled, double real) {
    scaledNow_ = scaled;
    realNow_ = real;
  }

 private:
  using State = detail::RoutineState;
  using Entry = detail::RoutineEntry;
  using Id = detail::RoutineId;
  using Queue = detail::RoutineEntryQueue;
  struct SlotCold {
    Routine::Handle root;
    Behaviour* owner = nullptr;
    uint32_t ownerIndex = 0;  // position in owner->routines_, so ending is O(1)
  };
  struct Timed {
    std::coroutine_handle<> leaf;
    Id id;
    double wakeAt;
    uint64_t frame;
    bool real;
  };
  class Resuming;  // makes this the current scheduler for a scope

  bool waiting(Id id) const { return hot[id.slot].generation == id.generation && hot[id.slot].state == State::Waiting; }
  void runQueue(Queue& queue);
  void step(Id id, std::coroutine_handle<> leaf);  // one step; a Resuming scope is open
  void afterStep(uint32_t slot);  // the step ended the routine or it was stopped
  void finish(uint32_t slot);     // destroys the frame, frees the slot
  bool valid(uint32_t slot, uint32_t gen) const {
    return slot < hot.size() && hot[slot].state != State::Free && hot[slot].generation == gen;
  }

  std::vector<SlotCold> cold_;
  LowestFreeSet free_;
  Queue frameNow_, endNow_, endNext_;
  std::vector<Timed> timed_, timedScratch_;
  uint64_t frame_ = 0;
  double scaledNow_ = 0, realNow_ = 0;
  size_t live_ = 0;
};

}  // namespace eng
