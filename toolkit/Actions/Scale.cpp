/*
 * Reads the target's local scale once, at construction, as the start; the end is an absolute
 * scale, never an offset from it.
 */
#include "toolkit/Actions/Scale.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

Scale::Scale(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay, EaseMethod _easingMethod,
             Callback _onComplete)
    : EasedOperation(&_target, _target.localScale(), _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}


}  // namespace SorvelLibrary::Core::Actions
