#include "toolkit/Actions/Rotation.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

namespace {
// The start rotation goes through Euler angles and back, as read from the
// transform's angles.
eng::Quaternion FromAngles(eng::Vector3 eulerDegrees) { return eng::Quaternion::Euler(eulerDegrees); }

eng::Quaternion EndOf(eng::Quaternion end, eng::Quaternion start, bool isAdd) {
  return end * (isAdd ? start : eng::Quaternion::identity());
}
}  // namespace

LocalRotation::LocalRotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
                             EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, FromAngles(_target.localEulerAngles()),
                     EndOf(_endValue, FromAngles(_target.localEulerAngles()), isAdd), _duration, _delay,
                     std::move(_easingMethod), std::move(_onComplete)) {}

eng::Routine LocalRotation::Execute() const& { return detail::EasedRoutine::Run<LocalRotation>(RunState()); }
eng::Routine LocalRotation::Execute() && { return detail::EasedRoutine::Run<LocalRotation>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool LocalRotation::Step(State& s, float factor) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setLocalRotation(eng::Quaternion::Lerp(s.start, s.end, detail::CapAt1(factor)));
  return true;
}

bool LocalRotation::Finish(State& s) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setLocalRotation(s.end);
  return true;
}

Rotation::Rotation(eng::Transform& _target, eng::Quaternion _endValue, float _duration, float _delay,
                   EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, FromAngles(_target.eulerAngles()), EndOf(_endValue, FromAngles(_target.eulerAngles()), isAdd),
                     _duration, _delay, std::move(_easingMethod), std::move(_onComplete)) {}

eng::Routine Rotation::Execute() const& { return detail::EasedRoutine::Run<Rotation>(RunState()); }
eng::Routine Rotation::Execute() && { return detail::EasedRoutine::Run<Rotation>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool Rotation::Step(State& s, float factor) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setRotation(eng::Quaternion::Lerp(s.start, s.end, detail::CapAt1(factor)));
  return true;
}

bool Rotation::Finish(State& s) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setRotation(s.end);
  return true;
}

}  // namespace SorvelLibrary::Core::Actions
