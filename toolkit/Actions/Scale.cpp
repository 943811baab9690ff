#include "toolkit/Actions/Scale.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

Scale::Scale(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay, EaseMethod _easingMethod,
             Callback _onComplete)
    : EasedOperation(&_target, _target.localScale(), _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {}

eng::Routine Scale::Execute() const& { return detail::EasedRoutine::Run<Scale>(RunState()); }
eng::Routine Scale::Execute() && { return detail::EasedRoutine::Run<Scale>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool Scale::Step(State& s, float factor) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setLocalScale(s.start + (s.end - s.start) * detail::Clamp01(factor));
  return true;
}

bool Scale::Finish(State& s) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setLocalScale(s.end);
  return true;
}

}  // namespace SorvelLibrary::Core::Actions
