#pragma once
// A lazy sequence of formation points: a C++20 coroutine that yields one
// 3-vector per step, so a formation never builds a list of its own. Walk it
// with range-for; each step resumes the coroutine once.
//
// Coroutine frames are recycled through a small per-thread cache: a caller
// that evaluates a formation every frame (an army) makes no heap allocation
// after the first frame, and no sequence ever allocates per point.
#include <cstddef>
#include <exception>
#include <iterator>
#include <utility>

#include "engine/math/Vector.hpp"
#include "engine/runtime/Coroutine.hpp"

namespace formations {

// Up to four freed frames of up to 512 bytes wait here for the next sequence.
struct FrameCache {
  static void* Take(std::size_t n);
  static void Give(void* p, std::size_t n) noexcept;
};

class PointSequence {
 public:
  struct promise_type {
    eng::Vector3 current;
    std::exception_ptr error;
    PointSequence get_return_object() {
      return PointSequence{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(eng::Vector3 v) noexcept {
      current = v;
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    static void* operator new(std::size_t n) { return FrameCache::Take(n); }
    static void operator delete(void* p, std::size_t n) noexcept { FrameCache::Give(p, n); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  class iterator {
   public:
    using value_type = eng::Vector3;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(Handle h) : h_(h) {}
    const eng::Vector3& operator*() const { return h_.promise().current; }
    iterator& operator++() {
      Advance(h_);
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return !h_ || h_.done(); }

   private:
    Handle h_;
  };

  PointSequence() = default;
  PointSequence(PointSequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  PointSequence& operator=(PointSequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  PointSequence(const PointSequence&) = delete;
  PointSequence& operator=(const PointSequence&) = delete;
  ~PointSequence() {
    if (h_) h_.destroy();
  }

  // Starts the walk; a sequence is walked once (an input range).
  iterator begin() {
    if (h_ && !started_) {
      started_ = true;
      Advance(h_);
    }
    return iterator{h_};
  }
  std::default_sentinel_t end() const { return {}; }

 private:
  explicit PointSequence(Handle h) : h_(h) {}
  // An exception inside the formation's body reaches the caller of ++ / begin.
  static void Advance(Handle h) {
    h.resume();
    if (h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, nullptr));
  }
  Handle h_;
  bool started_ = false;
};

static_assert(std::input_iterator<PointSequence::iterator>);

}  // namespace formations
