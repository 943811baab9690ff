#pragma once
// Runs the timed routines of all behaviours. Owned by the Engine.
#include "engine/runtime/Coroutine.hpp"
#include <cstdint>
#include <vector>

#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class RoutineScheduler {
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
  static RoutineScheduler* Current();
  void WaitNextFrame(std::coroutine_handle<> leaf);
  void WaitScaled(std::coroutine_handle<> leaf, float seconds);
  void WaitReal(std::coroutine_handle<> leaf, float seconds);
  void WaitEndOfFrame(std::coroutine_handle<> leaf);
  void SetLeaf(std::coroutine_handle<> leaf);

  void setClock(double scaled, double real) {
    scaledNow_ = scaled;
    realNow_ = real;
  }

 private:
  struct Slot {
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    Behaviour* owner = nullptr;
    uint32_t ownerIndex = 0;  // position in owner->routines_, so ending is O(1)
    uint32_t generation = 1;
    bool live = false;
    bool running = false;
    bool stopRequested = false;
  };
  struct Entry {
    uint32_t slot, generation;
  };
  struct Timed {
    uint32_t slot, generation;
    double wakeAt;
    uint64_t frame;
    bool real;
  };

  void resume(uint32_t slot);
  void finish(uint32_t slot);  // destroys the frame, frees the slot
  bool valid(uint32_t slot, uint32_t gen) const {
    return slot < slots_.size() && slots_[slot].live && slots_[slot].generation == gen;
  }

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::vector<Entry> frameNow_, frameNext_, endNow_, endNext_;
  std::vector<Timed> timed_;
  std::vector<Timed> timedScratch_;
  uint32_t current_ = UINT32_MAX;
  uint64_t frame_ = 0;
  double scaledNow_ = 0, realNow_ = 0;
  size_t live_ = 0;
};

}  // namespace eng
