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

class Interpolation : public EasedOperation<float, eng::Object, InterpolationSink> {
 public:
  Interpolation(float _startValue, float _endValue, float _duration, float _delay, FloatCallback _callback,
                EaseMethod _easingMethod, Callback _onComplete);

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct detail::EasedRoutine;
  using EasedOperation::target;  // there is none
  static bool Step(State& s, float factor);
  static bool Finish(State&) { return true; }
};

}  // namespace SorvelLibrary::Core::Actions
