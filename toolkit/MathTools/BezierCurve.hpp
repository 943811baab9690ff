#pragma once
// The bend of a position operation: two control offsets from its start value.
#include "engine/math/Vector.hpp"

namespace SorvelLibrary::Core::MathTools {

class BezierCurve {
 public:
  BezierCurve(eng::Vector3 p0, eng::Vector3 p1) : m_v3P0(p0), m_v3P1(p1) {}

  // Offsets from the start value (not absolute points), so one curve bends
  // any move the same way wherever it starts.
  eng::Vector3 p0() const { return m_v3P0; }
  eng::Vector3 p1() const { return m_v3P1; }

  // The cubic Bezier curve through control points p0..p3 at t (t is not
  // limited: outside [0, 1] the curve extrapolates). Evaluated in the nested
  // form p0 + t(3(p1-p0) + t(3(p0+p2) - 6p1 + t(p3 + 3(p1-p2) - p0))), whose
  // float rounding is part of the result.
  static eng::Vector3 QuadraticBezierCurves(eng::Vector3 p0, eng::Vector3 p1, eng::Vector3 p2, eng::Vector3 p3,
                                            float t);

 private:
  eng::Vector3 m_v3P0;
  eng::Vector3 m_v3P1;
};

}  // namespace SorvelLibrary::Core::MathTools
