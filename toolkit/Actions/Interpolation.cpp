#include "toolkit/Actions/Interpolation.hpp"

#include <utility>

#include "toolkit/Core/EasedRoutine.hpp"

namespace SorvelLibrary::Core::Actions {

Interpolation::Interpolation(float _startValue, float _endValue, float _duration, float _delay,
                             FloatCallback _callback, EaseMethod _easingMethod, Callback _onComplete)
    : EasedOperation(nullptr, _startValue, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete), {std::move(_callback)}) {}

eng::Routine Interpolation::Execute() const& { return detail::EasedRoutine::Run<Interpolation>(RunState()); }
eng::Routine Interpolation::Execute() && {
  return detail::EasedRoutine::Run<Interpolation>(std::move(*this).RunState());
}

[[gnu::always_inline]] inline bool Interpolation::Step(State& s, float factor) {
  // Without a callback the call throws; the engine logs it and ends this
  // routine only.
  s.extra.callback(s.start + (s.end - s.start) * detail::Clamp01(factor));
  return true;
}

}  // namespace SorvelLibrary::Core::Actions
