#include "toolkit/Actions/UIOperations.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

// ---------------------------------------------------------------- PositionUI
PositionUI::PositionUI(eng::RectTransform& _target, eng::Vector2 _endValue, float _duration, float _delay,
                       EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.anchoredPosition(),
                     _endValue + (isAdd ? _target.anchoredPosition() : eng::Vector2{}), _duration, _delay,
                     std::move(_easingMethod), std::move(_onComplete)) {}

eng::Routine PositionUI::Execute() const& { return detail::EasedRoutine::Run<PositionUI>(RunState()); }
eng::Routine PositionUI::Execute() && { return detail::EasedRoutine::Run<PositionUI>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool PositionUI::Step(State& s, float factor) {
  eng::RectTransform* target = s.target.get();
  if (!target) return false;
  target->setAnchoredPosition(s.start + (s.end - s.start) * detail::Clamp01(factor));
  return true;
}

bool PositionUI::Finish(State& s) {
  eng::RectTransform* target = s.target.get();
  if (!target) return false;
  target->setAnchoredPosition(s.end);
  return true;
}

// ---------------------------------------------------------------- RotationUI
RotationUI::RotationUI(eng::Transform& _target, float _endValue, float _duration, float _delay,
                       EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.localRotation(),
                     eng::Quaternion::Euler(0, 0, _endValue) *
                         (isAdd ? _target.localRotation() : eng::Quaternion::identity()),
                     _duration, _delay, std::move(_easingMethod), std::move(_onComplete)) {}

eng::Routine RotationUI::Execute() const& { return detail::EasedRoutine::Run<RotationUI>(RunState()); }
eng::Routine RotationUI::Execute() && { return detail::EasedRoutine::Run<RotationUI>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool RotationUI::Step(State& s, float factor) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setLocalRotation(eng::Quaternion::Lerp(s.start, s.end, detail::CapAt1(factor)));
  return true;
}

bool RotationUI::Finish(State& s) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setLocalRotation(s.end);
  return true;
}

// ---------------------------------------------------------------- FillImageUI
FillImageUI::FillImageUI(eng::Image& _target, float _startValue, float _endValue, float _duration, float _delay,
                         EaseMethod _easingMethod, Callback _onComplete)
    : EasedOperation(&_target, _startValue, _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}

eng::Routine FillImageUI::Execute() const& { return detail::EasedRoutine::Run<FillImageUI>(RunState()); }
eng::Routine FillImageUI::Execute() && { return detail::EasedRoutine::Run<FillImageUI>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool FillImageUI::Step(State& s, float factor) {
  eng::Image* target = s.target.get();
  if (!target) return false;
  target->setFillAmount(s.start + (s.end - s.start) * detail::Clamp01(factor));
  return true;
}

bool FillImageUI::Finish(State& s) {
  eng::Image* target = s.target.get();
  if (!target) return false;
  target->setFillAmount(s.end);
  return true;
}

}  // namespace SorvelLibrary::Core::Actions
