#pragma once
// Moves a transform's local (LocalPosition) or world (Position) position,
// straight or along a BezierCurve whose offsets are added to the start.
#include <memory>

#include "engine/math/Vector.hpp"
#include "engine/scene/Transform.hpp"
#include "toolkit/Core/EasedOperation.hpp"
#include "toolkit/MathTools/BezierCurve.hpp"

namespace SorvelLibrary::Core::Actions {

using BezierCurvePtr = std::shared_ptr<const MathTools::BezierCurve>;

// The curve a position operation's routine reads; the routine's state
// keeps the shared curve alive.
struct PositionCurve {
  const MathTools::BezierCurve* curve = nullptr;

  static eng::Vector3 Straight(eng::Vector3 start, eng::Vector3 end, float factor) {
    return start + (end - start) * factor;
  }
  // The curve's offsets are added to the start.
  static eng::Vector3 Curved(const MathTools::BezierCurve& curve, eng::Vector3 start, eng::Vector3 end, float factor) {
    return MathTools::BezierCurve::QuadraticBezierCurves(start, start + curve.p0(), start + curve.p1(), end, factor);
  }
};

class LocalPosition : public EasedOperation<LocalPosition, eng::Vector3, eng::Transform, PositionCurve> {
 public:
  // With isAdd the end is an offset from the local position at construction.
  LocalPosition(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
                BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

  BezierCurvePtr bezierCurve() const { return m_bezierCurve; }

 private:
  friend struct Core::detail::EasedRoutine;
  // The factor is capped at 1: a curve never passes its end point.
  [[gnu::always_inline]] static void Write(eng::Transform& t, const Values& s, float factor) {
    factor = detail::CapAt1(factor);
    t.setLocalPosition(s.extra.curve ? PositionCurve::Curved(*s.extra.curve, s.start, s.end, factor)
                                     : PositionCurve::Straight(s.start, s.end, factor < 0 ? 0.0f : factor));
  }
  static void WriteEnd(eng::Transform& t, const State& s) { t.setLocalPosition(s.end); }

  BezierCurvePtr m_bezierCurve;
};

class Position : public EasedOperation<Position, eng::Vector3, eng::Transform, PositionCurve> {
 public:
  Position(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
           BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

  BezierCurvePtr bezierCurve() const { return m_bezierCurve; }

 private:
  friend struct Core::detail::EasedRoutine;
  // Along a curve the factor is not limited at all: an overshooting ease
  // carries the object past the end point until the final write.
  [[gnu::always_inline]] static void Write(eng::Transform& t, const Values& s, float factor) {
    t.setPosition(s.extra.curve ? PositionCurve::Curved(*s.extra.curve, s.start, s.end, factor)
                                : PositionCurve::Straight(s.start, s.end, detail::Clamp01(factor)));
  }
  static void WriteEnd(eng::Transform& t, const State& s) { t.setPosition(s.end); }

  BezierCurvePtr m_bezierCurve;
};

}  // namespace SorvelLibrary::Core::Actions
