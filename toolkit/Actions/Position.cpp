/*
 * Builds the two position moves by reading the target once, at construction, and handing start,
 * end and curve to the shared eased routine, which later writes the position each frame.
 */
#include "toolkit/Actions/Position.hpp"

#include <utility>

namespace SorvelLibrary::Core::Actions {

// The base is built before m_bezierCurve, so get() reads the raw pointer before the move empties
// the parameter.
LocalPosition::LocalPosition(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
                             BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.localPosition(),
                     _endValue + (isAdd ? _target.localPosition() : eng::Vector3::zero()), _duration, _delay,
                     std::move(_easingMethod), std::move(_onComplete), {_bezierCurve.get()}),
      m_bezierCurve(std::move(_bezierCurve)) {
  // The routine gets only m_state, whose curve pointer is raw; this share keeps the curve alive
  // once the operation is gone.
  if (m_bezierCurve) m_state.ends.Ensure().keepAlive = m_bezierCurve;
}


Position::Position(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
                   BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd)
    : EasedOperation(&_target, _target.position(), _endValue + (isAdd ? _target.position() : eng::Vector3::zero()),
                     _duration, _delay, std::move(_easingMethod), std::move(_onComplete), {_bezierCurve.get()}),
      m_bezierCurve(std::move(_bezierCurve)) {
  if (m_bezierCurve) m_state.ends.Ensure().keepAlive = m_bezierCurve;
}


}  // namespace SorvelLibrary::Core::Actions
