#pragma once
// Column-major 4x4 matrix for transform composition and projections.
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"

namespace eng {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col*4+row]

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // affine (ignores projection row)
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 inverseAffine() const;
};

}  // namespace eng
