/*
 * Sets up an eased run between two plain numbers; having no scene object to write to, it passes a
 * null target and carries the caller's float callback as extra state.
 */
#include "toolkit/Actions/Interpolation.hpp"

#include <utility>

#include "toolkit/Core/EasedRoutine.hpp"

namespace SorvelLibrary::Core::Actions {

Interpolation::Interpolation(float _startValue, float _endValue, float _duration, float _delay,
                             FloatCallback _callback, EaseMethod _easingMethod, Callback _onComplete)
    : EasedOperation(nullptr, _startValue, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete), {std::move(_callback)}) {}


}  // namespace SorvelLibrary::Core::Actions
