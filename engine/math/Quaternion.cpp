/*
 * Builds, interpolates and reads back rotations, taking angles in degrees and halving them in
 * radians for the components. A zero axis, direction or quaternion gives identity instead of a
 * division by zero. Lerp and Slerp clamp t and pass on to the unclamped versions, RotateTowards
 * turns an angle limit into a t, and SlerpUnclamped hands nearly equal rotations to LerpUnclamped.
 * Euler and eulerAngles undo each other only while both keep the same axis order.
 */
#include "engine/math/Quaternion.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.hpp"

namespace eng {

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  float hx = xDeg * math::Deg2Rad * 0.5f, hy = yDeg * math::Deg2Rad * 0.5f, hz = zDeg * math::Deg2Rad * 0.5f;
  Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0) return identity();
  float h = deg * math::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Inverse(Quaternion q) {
  // Dividing the conjugate by the squared length inverts non-unit input too: (0, 0, 0, 2) has n =
  // 4 and gives w = 0.5.
  float n = Dot(q, q);
  if (n == 0) return identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = v + 2w(u x v) + 2 u x (u x v)
  Vector3 u{x, y, z};
  // The shortened formula holds for unit quaternions only, and nothing here normalizes.
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative such as -1e-6 rounds to exactly 360 in the addition above; this brings it back
  // to 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of q = qy * qx * qz.
  Quaternion q = normalized();
  float sinx = 2.0f * (q.w * q.x - q.y * q.z);
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex, ey, ez;
  // Within about 0.26 degrees of x = ±90 the y and z turns share an axis, and the atan2 arguments
  // of the other branch approach 0.
  if (std::fabs(sinx) > 0.99999f) {
    // Gimbal lock: put everything in y.
    ex = std::copysign(90.0f, sinx);
    ey = std::atan2(2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * math::Rad2Deg;
    ey = -ey;
    ez = 0;
  } else {
    ex = std::asin(sinx) * math::Rad2Deg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * math::Rad2Deg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * math::Rad2Deg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // The dot product is the cosine of half the angle, hence the doubling. Differences under about
  // 0.16 degrees count as 0, which RotateTowards takes as arrived.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * math::Rad2Deg;
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  // q and -q are the same rotation, so negating b on a negative dot product takes the shorter arc.
  float s = Dot(a, b) < 0 ? -1.0f : 1.0f;
  Quaternion r{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
               a.w + (s * b.w - a.w) * t};
  return r.normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, math::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = a.normalized();
  b = b.normalized();
  float d = Dot(a, b);
  if (d < 0) {
    d = -d;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  // Near d = 1, sin(th) approaches 0 and the weights below would divide by it.
  if (d > 0.9995f) return LerpUnclamped(a, b, t);
  float th = std::acos(std::min(d, 1.0f));
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, math::Clamp01(t)); }

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDeg) {
  float ang = Angle(from, to);
  if (ang == 0) return to;
  // 90 degrees apart with maxDeg 30 gives t = 1/3; the cap at 1 prevents overshooting.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDeg / ang));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  if (r.sqrMagnitude() == 0) {
    // forward parallel to up: pick any perpendicular right axis
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f).normalized();
  }
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix columns r, u, f -> quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times the component it takes from the diagonal, so a large one is
  // chosen to keep s away from 0. Forward (0, 0, -1) with up (0, 1, 0) has diagonal -1, 1, -1: the
  // m11 branch gets s = 4 and y = 1, a half turn.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

}  // namespace eng
