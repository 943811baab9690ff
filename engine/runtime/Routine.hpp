#pragma once
// Timed routines on C++20 coroutines.
//
//   eng::Routine Blink(SceneObject* o) {
//     for (;;) { o->SetActive(!o->activeSelf()); co_await eng::WaitSeconds{0.5f}; }
//   }
//   behaviour->StartRoutine(Blink(obj));
//
// A routine may co_await: NextFrame{}, WaitSeconds{s} (scaled time),
// WaitRealtime{s}, EndOfFrame{}, or another Routine (runs it to its end first).
#include "engine/runtime/Coroutine.hpp"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace eng {

class RoutineScheduler;

namespace detail {
void* RoutineFrameAlloc(std::size_t n);  // RoutineFramePool.cpp
void RoutineFrameFree(void* p, std::size_t n) noexcept;

// The part of the scheduler a next-frame wait touches. It lives here so that
// wait, the common one, inlines into every routine body: no call, one push.
enum class RoutineState : uint8_t { Free, Waiting, Running, StopRequested, Ended };
struct RoutineSlotHot {
  uint32_t generation = 1;
  RoutineState state = RoutineState::Free;
};
struct RoutineId {
  uint32_t slot = UINT32_MAX, generation = 0;
};
// A wait: what to run (the frame of the innermost awaiting routine, which is
// what every wait is handed, or a row of a RowTable) and the routine it
// belongs to. A row reference is odd, which a frame address never is:
// row index in the high half, table index and the tag in the low half.
struct RoutineEntry {
  uint64_t ref;
  RoutineId id;
  std::coroutine_handle<> leaf() const {
    return std::coroutine_handle<>::from_address(reinterpret_cast<void*>(static_cast<uintptr_t>(ref)));
  }
};
inline uint64_t FrameRef(std::coroutine_handle<> h) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h.address()));
}
inline uint64_t RowRef(uint32_t table, uint32_t row) {
  return static_cast<uint64_t>(row) << 32 | static_cast<uint64_t>(table) << 1 | 1u;
}
inline bool IsRowRef(uint64_t ref) { return ref & 1u; }
inline uint32_t RowIndexOf(uint64_t ref) { return static_cast<uint32_t>(ref >> 32); }
// A growable array of entries whose growth is out of line, so the push
// inlined into routine bodies is a compare and a store.
class RoutineEntryQueue {
 public:
  RoutineEntryQueue() = default;
  RoutineEntryQueue(const RoutineEntryQueue&) = delete;
  RoutineEntryQueue& operator=(const RoutineEntryQueue&) = delete;
  ~RoutineEntryQueue() { delete[] data_; }
  void push(RoutineEntry e) {
    if (end_ == limit_) [[unlikely]]
      grow();
    *end_++ = e;
  }
  const RoutineEntry* data() const { return data_; }
  size_t size() const { return static_cast<size_t>(end_ - data_); }
  bool empty() const { return end_ == data_; }
  void clear() { end_ = data_; }
  void swap(RoutineEntryQueue& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(end_, o.end_);
    std::swap(limit_, o.limit_);
  }

 private:
  void grow();  // RoutineScheduler.cpp
  RoutineEntry* data_ = nullptr;
  RoutineEntry* end_ = nullptr;
  RoutineEntry* limit_ = nullptr;
};
// Per-frame steps of many routines kept as rows of one table rather than as
// coroutine resumes. A routine in its steady loop may suspend with a row
// entry where a next-frame wait would push its frame (PushRowWait), so it
// keeps its own frame phase and its order against every other routine. The
// scheduler hands the table each run of its consecutive entries: StepRun
// takes the entries from `first` on while they are its own (IsOwn) and
// returns the first that is not (or `end`). Per entry, in order, it must
// skip it unless RowWaiting(id) (the routine was stopped, or the row index
// now serves a newer routine), step the row, and then either RowKeep the
// entry (it waits again) or RowResume the routine, whose loop goes on in
// its coroutine (its end, anything that may call out).
class RowTable {
 public:
  virtual const RoutineEntry* StepRun(RoutineScheduler& scheduler, const RoutineEntry* first,
                                      const RoutineEntry* end) = 0;
  // Its index in entries; tables are registered for the life of the program.
  uint32_t index() const { return index_; }
  bool IsOwn(const RoutineEntry& e) const { return static_cast<uint32_t>(e.ref) == key_; }

 protected:
  RowTable();
  ~RowTable() = default;

 private:
  uint32_t index_;
  uint32_t key_;  // the low half of this table's row references
};
RowTable& RowTableAt(uint32_t index);

struct RoutineQueues {
  std::vector<RoutineSlotHot> hot;  // by slot
  RoutineEntryQueue frameNext;
  RoutineId current;  // the routine being resumed
};
// The scheduler resuming a routine now, if any.
inline RoutineQueues* g_resuming = nullptr;

// The current routine waits for the next frame as `row` of `table`.
inline void PushRowWait(const RowTable& table, uint32_t row) {
  RoutineQueues& q = *g_resuming;
  q.frameNext.push({RowRef(table.index(), row), q.current});
}
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;  // the routine that awaits this one
    std::exception_ptr exception;

    static void* operator new(std::size_t n) { return detail::RoutineFrameAlloc(n); }
    static void operator delete(void* p, std::size_t n) noexcept { detail::RoutineFrameFree(p, n); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  explicit operator bool() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a routine runs it inside the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume() {
    if (h_ && h_.promise().exception) std::rethrow_exception(h_.promise().exception);
  }

 private:
  Handle h_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::RoutineQueues& q = *detail::g_resuming;
    q.frameNext.push({detail::FrameRef(h), q.current});
  }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct WaitRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

}  // namespace eng
