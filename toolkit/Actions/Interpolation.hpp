#pragma once
// Hands an eased float to a callback every frame. There is no final exact
// call with the end value: the last value is the one of the step that passed
// progress 1 (the end value only when the ease reaches 1 there).
#include "toolkit/Core/Callback.hpp"
#include "toolkit/Core/EasedRoutine.hpp"
#include "toolkit/Core/EasedOperation.hpp"
#include "engine/scene/Object.hpp"

namespace SorvelLibrary::Core::Actions {

// The value sink an interpolation's routine carries.
struct InterpolationSink {
  FloatCallback callback;
};

class Interpolation : public EasedOperation<Interpolation, float, eng::Object, InterpolationSink> {
 public:
  Interpolation(float _startValue, float _endValue, float _duration, float _delay, FloatCallback _callback,
                EaseMethod _easingMethod, Callback _onComplete);

 private:
  friend struct detail::EasedRoutine;
  using EasedOperation::target;  // there is none: the routine writes to the sink
  static InterpolationSink* TargetOf(State& s) { return &s.extra; }
  // Without a callback the call throws; the engine logs it and ends this
  // routine only.
  [[gnu::always_inline]] static void Write(InterpolationSink& sink, const State& s, float factor) {
    sink.callback(s.start + (s.end - s.start) * detail::Clamp01(factor));
  }
};

}  // namespace SorvelLibrary::Core::Actions
