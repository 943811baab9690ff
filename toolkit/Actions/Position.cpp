#include "toolkit/Actions/Position.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

namespace {
eng::Vector3 Straight(eng::Vector3 start, eng::Vector3 end, float factor) { return start + (end - start) * factor; }

eng::Vector3 Curved(const MathTools::BezierCurve& curve, eng::Vector3 start, eng::Vector3 end, float factor) {
  return MathTools::BezierCurve::QuadraticBezierCurves(start, start + curve.p0(), start + curve.p1(), end, factor);
}
}  // namespace

LocalPosition::LocalPosition(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
                             BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.localPosition(),
                     _endValue + (isAdd ? _target.localPosition() : eng::Vector3::zero()), _duration, _delay,
                     std::move(_easingMethod), std::move(_onComplete), {_bezierCurve.get()}),
      m_bezierCurve(std::move(_bezierCurve)) {
  if (m_bezierCurve) m_state.ends.Ensure().keepAlive = m_bezierCurve;
}

eng::Routine LocalPosition::Execute() const& { return Core::detail::EasedRoutine::Run<LocalPosition>(RunState()); }
eng::Routine LocalPosition::Execute() && { return Core::detail::EasedRoutine::Run<LocalPosition>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool LocalPosition::Step(State& s, float factor) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  factor = Core::detail::CapAt1(factor);
  if (s.extra.curve)
    target->setLocalPosition(Curved(*s.extra.curve, s.start, s.end, factor));
  else
    target->setLocalPosition(Straight(s.start, s.end, factor < 0 ? 0.0f : factor));
  return true;
}

bool LocalPosition::Finish(State& s) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setLocalPosition(s.end);
  return true;
}

Position::Position(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
                   BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.position(), _endValue + (isAdd ? _target.position() : eng::Vector3::zero()),
                     _duration, _delay, std::move(_easingMethod), std::move(_onComplete), {_bezierCurve.get()}),
      m_bezierCurve(std::move(_bezierCurve)) {
  if (m_bezierCurve) m_state.ends.Ensure().keepAlive = m_bezierCurve;
}

eng::Routine Position::Execute() const& { return Core::detail::EasedRoutine::Run<Position>(RunState()); }
eng::Routine Position::Execute() && { return Core::detail::EasedRoutine::Run<Position>(std::move(*this).RunState()); }

[[gnu::always_inline]] inline bool Position::Step(State& s, float factor) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  if (s.extra.curve)
    target->setPosition(Curved(*s.extra.curve, s.start, s.end, factor));
  else
    target->setPosition(Straight(s.start, s.end, Core::detail::Clamp01(factor)));
  return true;
}

bool Position::Finish(State& s) {
  eng::Transform* target = s.target.get();
  if (!target) return false;
  target->setPosition(s.end);
  return true;
}

}  // namespace SorvelLibrary::Core::Actions
