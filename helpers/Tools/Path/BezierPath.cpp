/*
 * Evaluates a chain of cubic Bezier segments and maps between distance along the chain and its
 * curve parameter. World-space queries first call Refresh, which rebuilds a cached table of
 * sampled points and running lengths when its inputs have changed, and then fall back to the
 * object's own transform or to zero if the path is not valid. The private helpers read that cache
 * without checking it, so they must run after Refresh and a test of valid_. The global parameter u
 * spends one unit on each segment, and table row i lies at u = i / rows_. The local-space
 * functions bypass the cache and read the control points directly.
 */
#include "helpers/Tools/Path/BezierPath.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

namespace SorvelLibrary::Tools::Paths {

using eng::Quaternion;
using eng::Vector3;

CG_DEFINE_TYPE(BezierPath, eng::Behaviour, "BezierPath") {
  b.field("controlPoints", &BezierPath::controlPoints);
  b.field("isClosed", &BezierPath::isClosed);
  b.field("samplesPerSegment", &BezierPath::samplesPerSegment);
}

namespace {
// Weighs four consecutive controls: t = 0 gives c[0], t = 1 gives c[3], and t = 0.5 weighs them
// 1/8, 3/8, 3/8, 1/8.
Vector3 Cubic(const Vector3* c, float t) {
  float s = 1 - t;
  return c[0] * (s * s * s) + c[1] * (3 * s * s * t) + c[2] * (3 * s * t * t) + c[3] * (t * t * t);
}
// The derivative by t is also the derivative by u, since u advances by one per segment.
Vector3 CubicD1(const Vector3* c, float t) {
  float s = 1 - t;
  return (c[1] - c[0]) * (3 * s * s) + (c[2] - c[1]) * (6 * s * t) + (c[3] - c[2]) * (3 * t * t);
}
Vector3 CubicD2(const Vector3* c, float t) {
  return (c[2] - c[1] * 2 + c[0]) * (6 * (1 - t)) + (c[3] - c[2] * 2 + c[1]) * (6 * t);
}
// Segment index and local parameter of a global parameter u in [0, n].
int Split(float u, int n, float& t) {
  // Clamped as a float first: a NaN or huge parameter has no int.
  u = u > 0 ? std::min(u, static_cast<float>(n)) : 0.0f;
  // With n = 3, u = 2.25 gives segment 2 and t = 0.25. The path's end, u = 3, would name a fourth
  // segment, so it becomes segment 2 with t = 1. Needs n >= 1.
  int s = std::clamp(static_cast<int>(std::floor(u)), 0, n - 1);
  t = std::clamp(u - static_cast<float>(s), 0.0f, 1.0f);
  return s;
}
}  // namespace

int BezierPath::segmentCount() const {
  // An open path of 7 points has 2 segments, as has a closed one of 6; a count that does not fit
  // gives 0. The k >= 4 test comes first because k - 1 wraps round for an empty list.
  size_t k = controlPoints.size();
  if (isClosed) return k >= 3 && k % 3 == 0 ? static_cast<int>(k / 3) : 0;
  return k >= 4 && (k - 1) % 3 == 0 ? static_cast<int>((k - 1) / 3) : 0;
}

void BezierPath::Refresh() const {
  eng::Matrix4x4 m = transform().localToWorldMatrix();
  // At least two rows keep a segment from shrinking to a single chord.
  int rows = std::clamp(samplesPerSegment, 2, 1024);
  // Bits, not values: a NaN point equals itself here, so a refused path is not rebuilt (and reported) per query.
  const bool samePoints = builtFrom_.size() == controlPoints.size() &&
                          (controlPoints.empty() || std::memcmp(builtFrom_.data(), controlPoints.data(),
                                                                controlPoints.size() * sizeof(Vector3)) == 0);
  if (built_ && builtClosed_ == isClosed && builtRows_ == rows && samePoints &&
      std::memcmp(builtMatrix_.m, m.m, sizeof m.m) == 0)
    return;
  // The inputs are recorded before the checks below, so a refused path also counts as built and
  // its error is not logged again until something changes. builtRows_ holds the requested count
  // and rows_ the one in use; comparing rows_ instead would rebuild a reduced table on every
  // query.
  built_ = true;
  builtClosed_ = isClosed;
  builtRows_ = rows;
  builtFrom_ = controlPoints;
  builtMatrix_ = m;
  rows_ = rows;
  world_.clear();
  samples_.clear();
  cum_.clear();
  const int n = segmentCount();
  valid_ = n > 0;
  const std::string where = "BezierPath on '" + gameObject().name() + "': ";
  if (!valid_) {
    eng::Log::Error(where + "controlPoints needs " +
                    (isClosed ? "3n points for a closed path (n >= 1)" : "3n + 1 points for an open path (n >= 1)") +
                    ", got " + std::to_string(controlPoints.size()));
    return;
  }
  // This limit also ensures that the division below leaves at least two rows per segment.
  if (n > kMaxSamples / 2) {
    valid_ = false;
    eng::Log::Error(where + "controlPoints holds " + std::to_string(n) + " segments, more than the " +
                    std::to_string(kMaxSamples / 2) + " a path may have");
    eng::RunReport::Note(eng::RunReport::Fault::BudgetRefused);
    return;
  }
  if (static_cast<long long>(n) * rows_ > kMaxSamples) {
    // For example, 40000 segments of 32 rows would need 1280000 rows; 1048576 / 40000 rounds down
    // to 26 rows per segment.
    rows_ = static_cast<int>(kMaxSamples / n);
    eng::Log::Warning(where + std::to_string(n) + " segments of " + std::to_string(rows) +
                      " samples pass the table's " + std::to_string(kMaxSamples) + " rows: " + std::to_string(rows_) +
                      " samples per segment are used");
  }
  world_.reserve(controlPoints.size() + 1);
  for (const Vector3& p : controlPoints) {
    const Vector3 w = m.MultiplyPoint(p);
    // One point that is not finite would spread through the running lengths, so the whole path is
    // refused.
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) {
      valid_ = false;
      world_.clear();
      eng::Log::Error(where + "controlPoints[" + std::to_string(&p - controlPoints.data()) +
                      "] is not a finite point in world space");
      eng::RunReport::NoteRefused();
      return;
    }
    world_.push_back(w);
  }
  // Repeating the first point gives the closing segment its fourth control, so &world_[3 * s] can
  // be read as four points in both kinds of path.
  if (isClosed) world_.push_back(world_.front());
  samples_.reserve(static_cast<size_t>(n) * static_cast<size_t>(rows_) + 1);
  cum_.reserve(samples_.capacity());
  // Each segment leaves out its end, which is the next one's start; the last anchor is added once
  // after the loop. Otherwise joints would appear twice and row i would no longer match u = i /
  // rows_.
  for (int s = 0; s < n; ++s)
    for (int r = 0; r < rows_; ++r) samples_.push_back(Cubic(&world_[3 * s], static_cast<float>(r) / rows_));
  samples_.push_back(world_.back());
  float acc = 0;
  cum_.push_back(0);
  for (size_t i = 1; i < samples_.size(); ++i) {
    // Chord lengths stand in for arc length, so the total comes out at or slightly below the true
    // curve's, and closer with more rows.
    acc += Vector3::Distance(samples_[i - 1], samples_[i]);
    cum_.push_back(acc);
  }
}

bool BezierPath::valid() const {
  Refresh();
  return valid_;
}

float BezierPath::length() const {
  Refresh();
  return valid_ ? cum_.back() : 0.0f;
}

Vector3 BezierPath::WorldPoint(float u) const {
  float t;
  int s = Split(u, segmentCount(), t);
  return Cubic(&world_[3 * s], t);
}
Vector3 BezierPath::WorldDerivative(float u) const {
  float t;
  int s = Split(u, segmentCount(), t);
  return CubicD1(&world_[3 * s], t);
}
Vector3 BezierPath::WorldSecond(float u) const {
  float t;
  int s = Split(u, segmentCount(), t);
  return CubicD2(&world_[3 * s], t);
}

Vector3 BezierPath::LocalPoint(float u) const {
  int n = segmentCount();
  if (n == 0) return {};
  float t;
  int s = Split(u, n, t);
  Vector3 c[4];
  // The remainder matters for a closed path, where the last segment's fourth control is index 3n
  // and wraps to point 0.
  for (int i = 0; i < 4; ++i) c[i] = controlPoints[(3 * s + i) % controlPoints.size()];
  return Cubic(c, t);
}
Vector3 BezierPath::LocalDerivative(float u) const {
  int n = segmentCount();
  if (n == 0) return {};
  float t;
  int s = Split(u, n, t);
  Vector3 c[4];
  for (int i = 0; i < 4; ++i) c[i] = controlPoints[(3 * s + i) % controlPoints.size()];
  return CubicD1(c, t);
}

BezierPath::Closest BezierPath::ClosestWorld(Vector3 p) const {
  // Coarse: the nearest chord of the table.
  size_t best = 0;
  float bestT = 0, bestD = INFINITY;
  for (size_t i = 0; i + 1 < samples_.size(); ++i) {
    Vector3 a = samples_[i], ab = samples_[i + 1] - a;
    float len2 = Vector3::Dot(ab, ab);
    // Projects p onto the chord and keeps the foot between its ends. A chord of zero length uses
    // its start, which avoids dividing by zero.
    float t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vector3 q = a + ab * t;
    Vector3 d = p - q;
    float d2 = Vector3::Dot(d, d);
    // The strict comparison keeps the earliest chord on a tie.
    if (d2 < bestD) bestD = d2, best = i, bestT = t;
  }
  // Refine on the curve: a root of g(u) = (B(u) - p) . B'(u) inside the
  // chord's neighbours, Newton steps kept inside a bisection bracket.
  const float inv = 1.0f / static_cast<float>(rows_);
  const float total = static_cast<float>(segmentCount());
  // The bracket adds one chord on either side, within the path: best = 40 with 32 rows gives 39/32
  // to 42/32. The curve's nearest point can lie just outside the chosen chord.
  float lo = std::max(0.0f, (static_cast<float>(best) - 1) * inv);
  float hi = std::min(total, (static_cast<float>(best) + 2) * inv);
  auto g = [&](float u) { return Vector3::Dot(WorldPoint(u) - p, WorldDerivative(u)); };
  auto dist2 = [&](float u) {
    Vector3 d = WorldPoint(u) - p;
    return Vector3::Dot(d, d);
  };
  float u = (static_cast<float>(best) + bestT) * inv;
  float glo = g(lo), ghi = g(hi);
  // g is half the slope of the squared distance, so negative at lo and positive at hi means a
  // minimum lies between them.
  if (glo < 0 && ghi > 0) {
    for (int it = 0; it < 30; ++it) {
      Vector3 d = WorldPoint(u) - p, d1 = WorldDerivative(u);
      float gu = Vector3::Dot(d, d1);
      // A negative slope means the distance is still falling, so the minimum lies further on and
      // lo moves up; otherwise hi moves down.
      if (gu < 0)
        lo = u;
      else
        hi = u;
      float dg = Vector3::Dot(d1, d1) + Vector3::Dot(d, WorldSecond(u));
      // Where dg is not positive, a Newton step could head for a maximum, so the bracket is halved
      // instead. The same happens when the step leaves the bracket or is not a number.
      float next = dg > 0 ? u - gu / dg : 0.5f * (lo + hi);
      if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
      // Parameter steps this small move the point far below 1e-5 units.
      if (std::fabs(next - u) < 1e-7f || hi - lo < 1e-7f) {
        u = next;
        break;
      }
      u = next;
    }
  } else {
    // No sign change: the minimum of the bracket is at one of its ends (a path end).
    u = dist2(lo) <= dist2(hi) ? lo : hi;
  }
  // Never worse than the coarse answer's own curve point.
  float coarseU = (static_cast<float>(best) + bestT) * inv;
  if (dist2(coarseU) < dist2(u)) u = coarseU;
  return {u, WorldPoint(u)};
}

float BezierPath::DistanceAtU(float u) const {
  const float x = u > 0 ? std::min(u * static_cast<float>(rows_), static_cast<float>(cum_.size() - 2)) : 0.0f;
  size_t k = static_cast<size_t>(std::floor(x));
  float f = std::clamp(x - static_cast<float>(k), 0.0f, 1.0f);
  return cum_[k] + (cum_[k + 1] - cum_[k]) * f;
}

float BezierPath::UAtDistance(float d, EndOfPathInstruction end) const {
  float len = cum_.back();
  // A path whose points coincide has no length, and fmod by zero would give no usable distance.
  if (len <= 0) return 0;
  switch (end) {
    case EndOfPathInstruction::Loop:
      // fmod keeps the sign of d, so on a path of length 10 a distance of -3 stays -3 and becomes
      // 7. Exactly 10 becomes 0, the start.
      d = std::fmod(d, len);
      if (d < 0) d += len;
      break;
    case EndOfPathInstruction::Reverse: {
      // There and back is one round of twice the length: on a path of length 10, distance 13 gives
      // 7 and 20 gives 0. Negative distances mirror positive ones.
      float m = std::fmod(std::fabs(d), 2 * len);
      d = m <= len ? m : 2 * len - m;
      break;
    }
    case EndOfPathInstruction::Stop: d = std::clamp(d, 0.0f, len); break;
  }
  // Finds the last row at or before d, then the fraction of the chord after it. The clamp keeps
  // both k and k + 1 in the table when d is the full length, and rows of equal length are passed
  // over.
  size_t k = static_cast<size_t>(std::upper_bound(cum_.begin(), cum_.end(), d) - cum_.begin());
  k = std::clamp<size_t>(k, 1, cum_.size() - 1) - 1;
  float span = cum_[k + 1] - cum_[k];
  float f = span > 0 ? std::clamp((d - cum_[k]) / span, 0.0f, 1.0f) : 0.0f;
  return (static_cast<float>(k) + f) / static_cast<float>(rows_);
}

Vector3 BezierPath::GetClosestPointOnPath(Vector3 worldPoint) const {
  Refresh();
  if (!valid_) return transform().position();
  return ClosestWorld(worldPoint).point;
}

float BezierPath::GetClosestDistanceAlongPath(Vector3 worldPoint) const {
  Refresh();
  if (!valid_) return 0;
  return DistanceAtU(ClosestWorld(worldPoint).u);
}

Vector3 BezierPath::GetPointAtDistance(float d, EndOfPathInstruction end) const {
  Refresh();
  if (!valid_) return transform().position();
  return WorldPoint(UAtDistance(d, end));
}

Vector3 BezierPath::GetDirectionAtDistance(float d, EndOfPathInstruction end) const {
  Refresh();
  if (!valid_) return transform().forward();
  Vector3 t = WorldDerivative(UAtDistance(d, end));
  float m = t.magnitude();
  // The tangent vanishes where a handle sits on its anchor, for instance; dividing by its length
  // would then give no direction.
  return m > 1e-12f ? t / m : transform().forward();
}

Quaternion BezierPath::GetRotationAtDistance(float d, EndOfPathInstruction end) const {
  Refresh();
  if (!valid_) return transform().rotation();
  Vector3 f = GetDirectionAtDistance(d, end);
  // A vertical tangent has no yaw: keep the path object's forward as the up hint.
  Vector3 up = std::fabs(f.y) > 0.9999f ? transform().forward() : Vector3::up();
  return Quaternion::LookRotation(f, up);
}

}  // namespace SorvelLibrary::Tools::Paths
