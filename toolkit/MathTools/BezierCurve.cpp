/*
 * Evaluates a cubic curve on x, y and z separately through one shared scalar helper.
 */
#include "toolkit/MathTools/BezierCurve.hpp"

namespace SorvelLibrary::Core::MathTools {

namespace {
// At t = 0 the result is p0; at t = 1 it is p3 only up to float rounding.
float Nested(float p0, float p1, float p2, float p3, float t) {
  return p0 + t * (3.0f * (p1 - p0) + t * (3.0f * (p0 + p2) - 6.0f * p1 + t * (p3 + 3.0f * (p1 - p2) - p0)));
}
}  // namespace

eng::Vector3 BezierCurve::QuadraticBezierCurves(eng::Vector3 p0, eng::Vector3 p1, eng::Vector3 p2, eng::Vector3 p3,
                                                float t) {
  return {Nested(p0.x, p1.x, p2.x, p3.x, t), Nested(p0.y, p1.y, p2.y, p3.y, t), Nested(p0.z, p1.z, p2.z, p3.z, t)};
}

}  // namespace SorvelLibrary::Core::MathTools
