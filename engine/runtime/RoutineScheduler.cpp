#include "engine/runtime/RoutineScheduler.hpp"

#include "engine/runtime/Assert.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/RunReport.hpp"

namespace eng {

// ---- coroutine plumbing ----
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  if (auto c = h.promise().continuation) return c;
  // No one awaits this frame, so it is the routine's own: the step ends it.
  if (auto* s = RoutineScheduler::Current()) s->MarkEnded();
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
  h_.promise().continuation = parent;
  return h_;
}

// ---- row tables: registered once, never unregistered (a routine frame
// holding a row may be destroyed by any scheduler at any time, even a static
// one's at exit, so a table must outlive them all).
namespace {
constexpr uint32_t kMaxRowTables = 1u << 31;  // a row reference has 31 bits for it
std::vector<detail::RowTable*>& RowTables() {
  static auto* tables = new std::vector<detail::RowTable*>();
  return *tables;
}
}  // namespace

detail::RowTable::RowTable()
    : index_(static_cast<uint32_t>(RowTables().size())), key_(static_cast<uint32_t>(RowRef(index_, 0))) {
  if (index_ >= kMaxRowTables) std::abort();
  RowTables().push_back(this);
}

detail::RowTable& detail::RowTableAt(uint32_t index) { return *RowTables()[index]; }

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Current()->WaitScaled(h, seconds);
}
void WaitRealtime::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Current()->WaitReal(h, seconds);
}
void EndOfFrame::await_suspend(std::coroutine_handle<> h) const { RoutineScheduler::Current()->WaitEndOfFrame(h); }

void detail::RoutineEntryQueue::grow() {
  const size_t n = size();
  const size_t cap = n ? n * 2 : 64;
  auto* d = new RoutineEntry[cap];
  std::copy(data_, end_, d);
  delete[] data_;
  data_ = d;
  end_ = d + n;
  limit_ = d + cap;
}

// ---- scheduler ----
// Makes a scheduler the current one and restores the previous on exit: steps
// nest when a routine starts another (its first step runs inside the call),
// and two engines may run one inside the other.
class RoutineScheduler::Resuming {
 public:
  explicit Resuming(RoutineScheduler& s)
      : prev_(detail::g_resuming), prevId_(s.current), s_(s) {
    detail::g_resuming = &s;
  }
  ~Resuming() {
    s_.current = prevId_;
    detail::g_resuming = prev_;
  }
  Resuming(const Resuming&) = delete;
  Resuming& operator=(const Resuming&) = delete;

 private:
  detail::RoutineQueues* prev_;
  detail::RoutineId prevId_;
  RoutineScheduler& s_;
};

RoutineScheduler::~RoutineScheduler() { StopAllRoutines(); }

void RoutineScheduler::StopAllRoutines() {
  for (uint32_t i = 0; i < hot.size(); ++i)
    if (hot[i].state == State::Waiting) finish(i);
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine r) {
  uint32_t idx;
  if (!free_.empty()) {
    idx = free_.takeLowest();
  } else {
    idx = static_cast<uint32_t>(hot.size());
    hot.emplace_back();
    cold_.emplace_back();
  }
  detail::RoutineSlotHot& h = hot[idx];
  SlotCold& c = cold_[idx];
  CG_ASSERT(h.state == State::Free && h.generation != 0);
  c.root = r.release();
  c.owner = &owner;
  c.ownerIndex = static_cast<uint32_t>(owner.routines_.size());
  h.state = State::Waiting;
  ++live_;
  const RoutineHandle handle{idx, h.generation};
  owner.routines_.push_back(handle);
  Resuming scope(*this);
  step({idx, handle.generation}, c.root);
  return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const { return valid(h.slot, h.generation); }

void RoutineScheduler::Stop(RoutineHandle h) {
  if (!valid(h.slot, h.generation)) return;
  detail::RoutineSlotHot& s = hot[h.slot];
  if (s.state == State::Waiting)
    finish(h.slot);
  else if (s.state == State::Running)
    s.state = State::StopRequested;  // ends when the current step suspends
}

void RoutineScheduler::StopAll(Behaviour& owner) {
  auto list = owner.routines_;
  for (auto h : list) Stop(h);
}

void RoutineScheduler::finish(uint32_t idx) {
  detail::RoutineSlotHot& s = hot[idx];
  SlotCold& c = cold_[idx];
  Routine::Handle root = c.root;
  Behaviour* owner = c.owner;
  const uint32_t ownerIndex = c.ownerIndex;
  const RoutineHandle h{idx, s.generation};
  CG_ASSERT(s.state != State::Free);  // a slot ends once per generation
  s.state = State::Free;
  if (++s.generation == 0) s.generation = 1;
  c = {};
  free_.insert(idx);
  --live_;
  if (owner) {
    // Swap-remove by the stored position: a host with many routines must not
    // pay a search of all of them for each one that ends.
    auto& v = owner->routines_;
    if (ownerIndex < v.size() && v[ownerIndex] == h) {
      if (ownerIndex + 1 != v.size()) {
        v[ownerIndex] = v.back();
        cold_[v[ownerIndex].slot].ownerIndex = ownerIndex;
      }
      v.pop_back();
    }
  }
  if (root) root.destroy();  // may run destructors of the routine's locals
}

// The hot path: a resume costs two stores, the resume and one compare. All
// that can end a routine (its end, an error, a stop during the step) moves
// its state off Running, so a step that simply waits again takes no branch.
inline void RoutineScheduler::step(Id id, std::coroutine_handle<> leaf) {
  CG_ASSERT(id.slot < hot.size() && hot[id.slot].generation == id.generation);
  current = id;
  hot[id.slot].state = State::Running;
  leaf.resume();
  // hot may have grown (routines started inside the step): index again.
  detail::RoutineSlotHot& s = hot[id.slot];
  if (s.state == State::Running)
    s.state = State::Waiting;
  else
    afterStep(id.slot);
}

void RoutineScheduler::afterStep(uint32_t idx) {
  if (hot[idx].state == State::Ended) {
    if (auto ex = cold_[idx].root.promise().exception) {
      const Behaviour* owner = cold_[idx].owner;
      try {
        std::rethrow_exception(ex);
      } catch (const std::bad_alloc& e) {
        if (owner) Engine::LogHookError(*owner, "routine", e.what());
        RunReport::Note(RunReport::Fault::FrameLoopException);
      } catch (const std::exception& e) {
        if (owner) Engine::LogHookError(*owner, "routine", e.what());
      } catch (...) {
        if (owner) Engine::LogHookError(*owner, "routine", "unknown error");
      }
    }
  }
  finish(idx);
}

void RoutineScheduler::MarkEnded() {
  if (current.slot != UINT32_MAX) hot[current.slot].state = State::Ended;
}

void RoutineScheduler::WaitScaled(std::coroutine_handle<> leaf, float seconds) {
  timed_.push_back({leaf, current, scaledNow_ + seconds, frame_, false});
}

void RoutineScheduler::WaitReal(std::coroutine_handle<> leaf, float seconds) {
  timed_.push_back({leaf, current, realNow_ + seconds, frame_, true});
}

void RoutineScheduler::WaitEndOfFrame(std::coroutine_handle<> leaf) {
  endNext_.push({detail::FrameRef(leaf), current});
}

void RoutineScheduler::RowResume(Id id, std::coroutine_handle<> leaf) { step(id, leaf); }

void RoutineScheduler::BeginFrame(uint64_t frame) {
  frame_ = frame;
  frameNow_.swap(frameNext);
  frameNext.clear();
}

// Resumes a queue in order. Entries of routines stopped meanwhile are skipped.
// Frames are prefetched a few entries ahead so the cache misses of routines
// scattered over memory overlap instead of queuing (a stale entry's frame may
// be gone: a prefetch never faults). A run of rows goes to its table whole.
void RoutineScheduler::runQueue(Queue& queue) {
  constexpr size_t kAhead = 8;
  Resuming scope(*this);
  const Entry* q = queue.data();  // nothing adds to this queue while it runs
  const size_t n = queue.size();
  size_t i = 0;
  while (i < n) {
    if (detail::IsRowRef(q[i].ref)) {
      // One call per run; frames never match a table (their address is even).
      const Entry* next = detail::RowTableAt(static_cast<uint32_t>(q[i].ref) >> 1).StepRun(*this, q + i, q + n);
      i = static_cast<size_t>(next - q);
      continue;
    }
    if (i + kAhead < n && !detail::IsRowRef(q[i + kAhead].ref))
      __builtin_prefetch(reinterpret_cast<const void*>(static_cast<uintptr_t>(q[i + kAhead].ref)));
    if (waiting(q[i].id)) step(q[i].id, q[i].leaf());
    ++i;
  }
  queue.clear();
}

void RoutineScheduler::RunFrameAndTimed(double scaledTime, double realTime) {
  scaledNow_ = scaledTime;
  realNow_ = realTime;
  runQueue(frameNow_);

  if (timed_.empty()) return;
  // Waits added while we resume go to timed_ and are looked at next frame.
  timedScratch_.clear();
  timedScratch_.swap(timed_);
  constexpr double kEps = 1e-6;
  Resuming scope(*this);
  size_t kept = 0;
  for (size_t i = 0; i < timedScratch_.size(); ++i) {
    const Timed t = timedScratch_[i];
    if (!valid(t.id.slot, t.id.generation)) continue;
    double now = t.real ? realTime : scaledTime;
    if (t.frame < frame_ && now + kEps >= t.wakeAt && hot[t.id.slot].state == State::Waiting)
      step(t.id, t.leaf);
    else
      timedScratch_[kept++] = t;  // i >= kept: nothing unread is overwritten
  }
  timedScratch_.resize(kept);
  timedScratch_.insert(timedScratch_.end(), timed_.begin(), timed_.end());
  timed_.swap(timedScratch_);
}

void RoutineScheduler::RunEndOfFrame() {
  endNow_.swap(endNext_);
  endNext_.clear();
  runQueue(endNow_);
}

}  // namespace eng
