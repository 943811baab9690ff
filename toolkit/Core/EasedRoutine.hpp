#pragma once
// The routine that every single-phase operation runs: wait out the delay,
// then once per frame advance the progress by frame time / duration, ease it
// and let the operation write its property; one frame after the progress has
// passed 1, write the exact end value and call the completion callback.
// Once the target is gone the routine ends quietly, without its callback.
//
// The routine's frame holds an EasedState, hot fields first: with 100,000
// operations running, a step should touch as few cache lines as it can.
// An operation (an EasedOperation) supplies only how it writes, as static
// members of its class (befriend EasedRoutine):
//   static void Write(Target& t, const State& s, float easedFactor);  // clamps as it needs
//   static void WriteEnd(Target& t, const State& s);  // the exact end value; optional
//   static X* TargetOf(State& s);  // optional: what Write gets, when not s.target
// Write is defined [[gnu::always_inline]] in the class: GCC does not inline
// it into a coroutine body on its own, and the call shows at 100,000 steps a
// frame.
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Routine.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/Object.hpp"
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/EaseMethod.hpp"

namespace SorvelLibrary::Core::detail {

// The scaled duration of the current frame, as eng::Time::deltaTime() gives it.
inline float FrameTime(const eng::TimeState& time) {
  return time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
}

inline const eng::TimeState& CurrentTime() { return eng::Engine::Current().time(); }

// A negative duration would make the progress run backwards for ever; it is
// taken as no duration at all.
inline float SafeDuration(float duration) { return duration < 0 ? 0.0f : duration; }

// Factor clamps used by the operations.
inline float Clamp01(float f) { return f < 0 ? 0.0f : (f > 1 ? 1.0f : f); }
inline float CapAt1(float f) { return f > 1 ? 1.0f : f; }

struct NoExtra {};

// The row side of a routine's loop (EasedRows.hpp).
template <class Op, class State>
class RowLink;
struct NoRowLink {};
// True for the toolkit's own curves (Easing), which call nothing and never
// throw; false for null.
bool IsToolkitCurve(EaseMethod::Function f);

// What a routine reads only when it starts or ends: an ease that is a
// callable rather than a plain function, and the completion callback. Kept
// off the routine's frame, and allocated only when one of them is set, so
// that frames stay small.
struct EasedEnds {
  EaseMethod easeCallable;
  Callback onComplete;
  // Keeps alive what an operation's hot fields point at (a shared curve).
  std::shared_ptr<const void> keepAlive;
};

// A heap value with value semantics: copies copy the value.
template <class T>
class HeapValue {
 public:
  HeapValue() = default;
  HeapValue(const HeapValue& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  HeapValue(HeapValue&&) noexcept = default;
  HeapValue& operator=(const HeapValue& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  HeapValue& operator=(HeapValue&&) noexcept = default;
  ~HeapValue() = default;

  T* get() const { return p_.get(); }
  T& Ensure() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }

 private:
  std::unique_ptr<T> p_;
};

// What an operation's write reads. An operation whose Write takes only this
// (not the whole EasedState) and touches nothing but its target (no user
// code, nothing that throws) steps as a row (EasedRows.hpp) once its ease is
// one of the toolkit's curves.
template <class Value, class Extra = NoExtra>
struct EasedValues {
  Value start{};
  Value end{};
  [[no_unique_address]] Extra extra{};
};

template <class Value, class Target, class Extra = NoExtra>
struct EasedState : EasedValues<Value, Extra> {
  using Values = EasedValues<Value, Extra>;
  using TargetType = Target;
  // Read or written by every step.
  float t = 0;
  float duration = 0;
  const eng::TimeState* time = nullptr;
  EaseMethod::Function easeFunction = nullptr;  // null when the ease is a callable
  eng::Ref<Target> target;
  // Read once.
  float delay = 0;
  HeapValue<EasedEnds> ends;

  float Ease(float x) const { return easeFunction ? easeFunction(x) : ends.get()->easeCallable(x); }
  void SetEase(const EaseMethod& ease) {
    easeFunction = ease.AsFunction();
    if (!easeFunction) ends.Ensure().easeCallable = ease;
  }
  void SetOnComplete(Callback callback) {
    if (callback) ends.Ensure().onComplete = std::move(callback);
  }
  const Callback* onComplete() const {
    EasedEnds* e = ends.get();
    return e && e->onComplete ? &e->onComplete : nullptr;
  }
};

struct EasedRoutine {
  // Whether Op's steady loop can run as rows (see EasedValues).
  template <class Op, class State>
  static constexpr bool kRows =
      !requires(State& s) { Op::TargetOf(s); } &&
      requires(typename State::TargetType& t, const typename State::Values& v) { Op::Write(t, v, 0.0f); };

  template <class Op, class State>
  [[gnu::always_inline]] static auto* TargetOf(State& s) {
    if constexpr (requires { Op::TargetOf(s); })
      return Op::TargetOf(s);
    else
      return s.target.get();
  }
  // One frame's write; false once the target is gone. A plain function, so
  // that the target lookup and the write inline into it.
  template <class Op, class State>
  [[gnu::always_inline]] static bool Step(State& s, float factor) {
    auto* target = TargetOf<Op>(s);
    if (!target) return false;
    Op::Write(*target, s, factor);
    return true;
  }
  // The write of a row's step (EasedRows.hpp).
  template <class Op, class Target, class Values>
  [[gnu::always_inline]] static void WriteRow(Target& target, const Values& v, float factor) {
    Op::Write(target, v, factor);
  }
  template <class Op, class State>
  static bool Finish(State& s) {
    auto* target = TargetOf<Op>(s);
    if (!target) return false;
    if constexpr (requires { Op::WriteEnd(*target, s); }) Op::WriteEnd(*target, s);
    return true;
  }

  template <class Op, class State>
  static eng::Routine Run(State s) {
    s.time = &CurrentTime();
    s.t = 0;
    if (s.delay > 0) co_await eng::WaitSeconds{s.delay};
    s.duration = SafeDuration(s.duration);
    // From the second frame on, the loop below may run as a row of its
    // operation's table: the same step, in this routine's place in the
    // frame's queue, without resuming this frame. The row hands the loop
    // back (resumes here) once the progress has passed 1 or the target is
    // gone. Eases that may call out (callables, any other function) keep
    // the loop here, where a failure is this routine's own.
    using Link = std::conditional_t<kRows<Op, State>, RowLink<Op, State>, NoRowLink>;
    Link row;
    const bool asRow = kRows<Op, State> && IsToolkitCurve(s.easeFunction);
    while (s.t < 1) {
      s.t += FrameTime(*s.time) / s.duration;
      const float factor = s.Ease(s.t);
      // A curve that gives no number here (EaseInCirc above 1) writes
      // nothing this frame rather than a NaN.
      if (factor == factor && !Step<Op>(s, factor)) co_return;
      if constexpr (kRows<Op, State>) {
        if (asRow && s.target.get()) {
          co_await row.Wait(s);
          if (s.t < 1) co_return;  // the target is gone
          break;
        }
      }
      co_await eng::NextFrame{};
    }
    if (!Finish<Op>(s)) co_return;
    if (const Callback* done = s.onComplete()) (*done)();
  }
};

}  // namespace SorvelLibrary::Core::detail

#include "toolkit/Core/EasedRows.hpp"  // IWYU pragma: export
