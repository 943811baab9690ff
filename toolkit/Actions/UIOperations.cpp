#include "toolkit/Actions/UIOperations.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

// ---------------------------------------------------------------- PositionUI
PositionUI::PositionUI(eng::RectTransform& _target, eng::Vector2 _endValue, float _duration, float _delay,
                       EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.anchoredPosition(),
                     _endValue + (isAdd ? _target.anchoredPosition() : eng::Vector2{}), _duration, _delay,
                     std::move(_easingMethod), std::move(_onComplete)) {}


// ---------------------------------------------------------------- RotationUI
RotationUI::RotationUI(eng::Transform& _target, float _endValue, float _duration, float _delay,
                       EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.localRotation(),
                     eng::Quaternion::Euler(0, 0, _endValue) *
                         (isAdd ? _target.localRotation() : eng::Quaternion::identity()),
                     _duration, _delay, std::move(_easingMethod), std::move(_onComplete)) {}


// ---------------------------------------------------------------- FillImageUI
FillImageUI::FillImageUI(eng::Image& _target, float _startValue, float _endValue, float _duration, float _delay,
                         EaseMethod _easingMethod, Callback _onComplete)
    : EasedOperation(&_target, _startValue, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}


}  // namespace SorvelLibrary::Core::Actions
