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
};

class LocalPosition : public EasedOperation<eng::Vector3, eng::Transform, PositionCurve> {
 public:
  // With isAdd the end is an offset from the local position at construction.
  LocalPosition(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
                BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

  BezierCurvePtr bezierCurve() const { return m_bezierCurve; }

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct Core::detail::EasedRoutine;
  // The factor is capped at 1: a curve never passes its end point.
  static bool Step(State& s, float factor);
  static bool Finish(State& s);

  BezierCurvePtr m_bezierCurve;
};

class Position : public EasedOperation<eng::Vector3, eng::Transform, PositionCurve> {
 public:
  Position(eng::Transform& _target, eng::Vector3 _endValue, float _duration, float _delay,
           BezierCurvePtr _bezierCurve, EaseMethod _easingMethod, Callback _onComplete, bool isAdd);

  BezierCurvePtr bezierCurve() const { return m_bezierCurve; }

  eng::Routine Execute() const& override;
  eng::Routine Execute() &&;

 private:
  friend struct Core::detail::EasedRoutine;
  // Along a curve the factor is not limited at all: an overshooting ease
  // carries the object past the end point until the final write.
  static bool Step(State& s, float factor);
  static bool Finish(State& s);

  BezierCurvePtr m_bezierCurve;
};

}  // namespace SorvelLibrary::Core::Actions
