#include "engine/runtime/RoutineScheduler.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/runtime/Engine.hpp"

namespace eng {

// ---- routine frame allocator ----
// Frames come from per-size free lists carved out of large blocks, so routines
// started together sit together in memory and a frame's resumes stay in cache.
namespace detail {
namespace {
constexpr std::size_t kGrain = 32;
constexpr std::size_t kClasses = 64;  // up to 2 KiB
constexpr std::size_t kBlock = 256 * 1024;
struct FreeNode {
  FreeNode* next;
};
struct FramePool {
  FreeNode* free[kClasses] = {};
  char* bump = nullptr;
  std::size_t left = 0;
  std::vector<void*> blocks;
  ~FramePool() {
    for (void* b : blocks) std::free(b);
  }
};
FramePool& Pool() {
  static FramePool p;
  return p;
}
}  // namespace

void* RoutineFrameAlloc(std::size_t n) {
  std::size_t cls = (n + kGrain - 1) / kGrain;
  if (cls >= kClasses) return ::operator new(n);
  FramePool& p = Pool();
  if (FreeNode* f = p.free[cls]) {
    p.free[cls] = f->next;
    return f;
  }
  std::size_t sz = cls * kGrain;
  if (p.left < sz) {
    void* b = std::malloc(kBlock);
    if (!b) throw std::bad_alloc();
    p.blocks.push_back(b);
    p.bump = static_cast<char*>(b);
    p.left = kBlock;
  }
  void* r = p.bump;
  p.bump += sz;
  p.left -= sz;
  return r;
}

void RoutineFrameFree(void* ptr, std::size_t n) noexcept {
  std::size_t cls = (n + kGrain - 1) / kGrain;
  if (cls >= kClasses) {
    ::operator delete(ptr);
    return;
  }
  auto* f = static_cast<FreeNode*>(ptr);
  FramePool& p = Pool();
  f->next = p.free[cls];
  p.free[cls] = f;
}
}  // namespace detail

// ---- coroutine plumbing ----
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  if (auto c = h.promise().continuation) {
    if (auto* s = RoutineScheduler::Current()) s->SetLeaf(c);
    return c;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
  h_.promise().continuation = parent;
  if (auto* s = RoutineScheduler::Current()) s->SetLeaf(h_);
  return h_;
}

namespace {
RoutineScheduler* g_current = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }

void NextFrame::await_suspend(std::coroutine_handle<> h) const { RoutineScheduler::Current()->WaitNextFrame(h); }
void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Current()->WaitScaled(h, seconds);
}
void WaitRealtime::await_suspend(std::coroutine_handle<> h) const {
  RoutineScheduler::Current()->WaitReal(h, seconds);
}
void EndOfFrame::await_suspend(std::coroutine_handle<> h) const { RoutineScheduler::Current()->WaitEndOfFrame(h); }

// ---- scheduler ----
RoutineScheduler::~RoutineScheduler() { StopAllRoutines(); }

void RoutineScheduler::StopAllRoutines() {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].live && !slots_[i].running) finish(i);
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine r) {
  uint32_t idx;
  if (!free_.empty()) {
    idx = free_.back();
    free_.pop_back();
  } else {
    idx = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[idx];
  s.root = r.release();
  s.leaf = s.root;
  s.owner = &owner;
  s.live = true;
  s.running = false;
  s.stopRequested = false;
  ++live_;
  RoutineHandle h{idx, s.generation};
  s.ownerIndex = static_cast<uint32_t>(owner.routines_.size());
  owner.routines_.push_back(h);
  resume(idx);
  return h;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const { return valid(h.slot, h.generation); }

void RoutineScheduler::Stop(RoutineHandle h) {
  if (!valid(h.slot, h.generation)) return;
  Slot& s = slots_[h.slot];
  if (s.running)
    s.stopRequested = true;  // ends when the current step suspends
  else
    finish(h.slot);
}

void RoutineScheduler::StopAll(Behaviour& owner) {
  auto list = owner.routines_;
  for (auto h : list) Stop(h);
}

void RoutineScheduler::finish(uint32_t idx) {
  Slot& s = slots_[idx];
  Routine::Handle root = s.root;
  Behaviour* owner = s.owner;
  const uint32_t ownerIndex = s.ownerIndex;
  RoutineHandle h{idx, s.generation};
  s.live = false;
  s.root = {};
  s.leaf = {};
  s.owner = nullptr;
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(idx);
  --live_;
  if (owner) {
    // Swap-remove by the stored position: a host with many routines must not
    // pay a search of all of them for each one that ends.
    auto& v = owner->routines_;
    if (ownerIndex < v.size() && v[ownerIndex] == h) {
      if (ownerIndex + 1 != v.size()) {
        v[ownerIndex] = v.back();
        slots_[v[ownerIndex].slot].ownerIndex = ownerIndex;
      }
      v.pop_back();
    }
  }
  if (root) root.destroy();  // may run destructors of the routine's locals
}

void RoutineScheduler::resume(uint32_t idx) {
  RoutineScheduler* prevSched = g_current;
  uint32_t prev = current_;
  g_current = this;
  current_ = idx;
  slots_[idx].running = true;
  std::coroutine_handle<> leaf = slots_[idx].leaf;
  leaf.resume();
  // slots_ may have grown (routines started inside the step): index again.
  Slot& s = slots_[idx];
  s.running = false;
  current_ = prev;
  g_current = prevSched;
  if (s.root.done()) {
    if (auto ex = s.root.promise().exception) {
      const Behaviour* owner = s.owner;
      try {
        std::rethrow_exception(ex);
      } catch (const std::exception& e) {
        if (owner) Engine::LogHookError(*owner, "routine", e.what());
      } catch (...) {
        if (owner) Engine::LogHookError(*owner, "routine", "unknown error");
      }
    }
    finish(idx);
  } else if (s.stopRequested) {
    finish(idx);
  }
}

void RoutineScheduler::SetLeaf(std::coroutine_handle<> leaf) {
  if (current_ != UINT32_MAX) slots_[current_].leaf = leaf;
}

void RoutineScheduler::WaitNextFrame(std::coroutine_handle<> leaf) {
  Slot& s = slots_[current_];
  s.leaf = leaf;
  frameNext_.push_back({current_, s.generation});
}

void RoutineScheduler::WaitScaled(std::coroutine_handle<> leaf, float seconds) {
  Slot& s = slots_[current_];
  s.leaf = leaf;
  timed_.push_back({current_, s.generation, scaledNow_ + seconds, frame_, false});
}

void RoutineScheduler::WaitReal(std::coroutine_handle<> leaf, float seconds) {
  Slot& s = slots_[current_];
  s.leaf = leaf;
  timed_.push_back({current_, s.generation, realNow_ + seconds, frame_, true});
}

void RoutineScheduler::WaitEndOfFrame(std::coroutine_handle<> leaf) {
  Slot& s = slots_[current_];
  s.leaf = leaf;
  endNext_.push_back({current_, s.generation});
}

void RoutineScheduler::BeginFrame(uint64_t frame) {
  frame_ = frame;
  frameNow_.swap(frameNext_);
  frameNext_.clear();
}

void RoutineScheduler::RunFrameAndTimed(double scaledTime, double realTime) {
  scaledNow_ = scaledTime;
  realNow_ = realTime;
  for (const Entry& e : frameNow_)
    if (valid(e.slot, e.generation) && !slots_[e.slot].running) resume(e.slot);
  frameNow_.clear();

  if (timed_.empty()) return;
  // Waits added while we resume go to timed_ and are looked at next frame.
  timedScratch_.clear();
  timedScratch_.swap(timed_);
  std::vector<Timed> keep;
  keep.reserve(timedScratch_.size());
  constexpr double kEps = 1e-6;
  for (const Timed& t : timedScratch_) {
    if (!valid(t.slot, t.generation)) continue;
    double now = t.real ? realTime : scaledTime;
    if (t.frame < frame_ && now + kEps >= t.wakeAt && !slots_[t.slot].running)
      resume(t.slot);
    else
      keep.push_back(t);
  }
  keep.insert(keep.end(), timed_.begin(), timed_.end());
  timed_.swap(keep);
}

void RoutineScheduler::RunEndOfFrame() {
  endNow_.swap(endNext_);
  endNext_.clear();
  for (const Entry& e : endNow_)
    if (valid(e.slot, e.generation) && !slots_[e.slot].running) resume(e.slot);
  endNow_.clear();
}

}  // namespace eng
