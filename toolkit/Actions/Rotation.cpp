/*
 * Captures a start and an end rotation when the operation is built; the shared eased routine then
 * turns the target between them. Turning the target before the routine starts changes neither
 * value.
 */
#include "toolkit/Actions/Rotation.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

namespace {
// The start rotation goes through Euler angles and back, as read from the
// transform's angles.
eng::Quaternion FromAngles(eng::Vector3 eulerDegrees) { return eng::Quaternion::Euler(eulerDegrees); }

eng::Quaternion EndOf(eng::Quaternion end, eng::Quaternion start, bool isAdd) {
  // The order matters: the start applies first, then end turns it about the parent's or world
  // axes. From 90 degrees about Z, an end of 30 about Z gives 120 with isAdd and 30 without.
  return end * (isAdd ? start : eng::Quaternion::identity());
}
}  // namespace

LocalRotation::LocalRotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
                             EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, FromAngles(_target.localEulerAngles()),
                     EndOf(_endValue, FromAngles(_target.localEulerAngles()), isAdd), _duration, _delay,
                     std::move(_easingMethod), std::move(_onComplete)) {}


Rotation::Rotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
                   EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, FromAngles(_target.eulerAngles()), EndOf(_endValue, FromAngles(_target.eulerAngles()), isAdd),
                     _duration, _delay, std::move(_easingMethod), std::move(_onComplete)) {}


}  // namespace SorvelLibrary::Core::Actions
