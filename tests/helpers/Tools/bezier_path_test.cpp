// BezierPath: closest point against dense brute-force sampling, distance
// along the path, point and rotation at a distance, end rules, bad data.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/math/Quaternion.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"

namespace {

using eng::Vector3;
using SorvelLibrary::Tools::Paths::BezierPath;
using End = SorvelLibrary::Tools::Paths::EndOfPathInstruction;

// A closed, wavy 10-segment loop of radius ~30 with smooth handles.
std::vector<Vector3> Loop10() {
  std::vector<Vector3> pts;
  const int n = 10;
  const float pi = 3.14159265f;
  auto at = [&](int i) {
    float a = 2 * pi * i / n;
    float r = 30 + 6 * std::sin(3 * a);
    return Vector3{r * std::cos(a), 2 * std::sin(2 * a), r * std::sin(a)};
  };
  for (int i = 0; i < n; ++i) {
    Vector3 p = at(i), tan = (at(i + 1) - at(i - 1)) * (1.0f / 6);
    pts.push_back(p);
    pts.push_back(p + tan);
    pts.push_back(at(i + 1) - (at(i + 2) - at(i)) * (1.0f / 6));
  }
  return pts;
}

struct PathTest : ::testing::Test {
  eng::Engine e;
  BezierPath* Make(std::vector<Vector3> pts, bool closed) {
    auto* o = e.CreateObject("Path");
    auto* p = o->AddComponent<BezierPath>();
    p->controlPoints = std::move(pts);
    p->isClosed = closed;
    return p;
  }
  // Dense sampling of the curve itself: the reference answer.
  static Vector3 Brute(const BezierPath& p, Vector3 q, float* uOut = nullptr) {
    const int per = 20000;
    int n = p.segmentCount();
    float best = INFINITY, bu = 0;
    for (int i = 0; i <= n * per; ++i) {
      float u = static_cast<float>(i) / per;
      Vector3 w = p.transform().TransformPoint(p.LocalPoint(u));
      float d = (w - q).magnitude();
      if (d < best) best = d, bu = u;
    }
    if (uOut) *uOut = bu;
    return p.transform().TransformPoint(p.LocalPoint(bu));
  }
};

TEST_F(PathTest, ClosestPointMatchesDenseSamplingOnATenSegmentLoop) {
  BezierPath* p = Make(Loop10(), true);
  // The path object is moved, turned and scaled: queries are in world space.
  p->transform().setPosition({5, -1, 3});
  p->transform().setRotation(eng::Quaternion::Euler(0, 30, 0));
  p->transform().setLocalScale({1.5f, 1.5f, 1.5f});
  ASSERT_EQ(p->segmentCount(), 10);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> xz(-70, 70), y(-5, 5);
  double worst = 0;
  for (int i = 0; i < 60; ++i) {
    Vector3 q{xz(rng), y(rng), xz(rng)};
    Vector3 ref = Brute(*p, q);
    Vector3 got = p->GetClosestPointOnPath(q);
    // Equal distance is what "closest" promises (the point may differ where two are equally near).
    double dd = std::fabs((got - q).magnitude() - (ref - q).magnitude());
    worst = std::max(worst, dd);
    EXPECT_LE(dd, 1e-3) << "query " << i;
  }
  RecordProperty("worst_distance_error", std::to_string(worst));
}

TEST_F(PathTest, PointsOnThePathComeBackAtTheirDistance) {
  BezierPath* p = Make(Loop10(), true);
  float len = p->length();
  ASSERT_GT(len, 150);
  for (float d : {0.5f, 17.0f, len * 0.5f, len - 1}) {
    Vector3 at = p->GetPointAtDistance(d, End::Stop);
    EXPECT_LE((p->GetClosestPointOnPath(at) - at).magnitude(), 1e-3f) << d;
    EXPECT_NEAR(p->GetClosestDistanceAlongPath(at), d, 2e-2f) << d;
  }
}

TEST_F(PathTest, EndRulesLoopReverseAndStop) {
  // A straight open path along +x from 0 to 30.
  BezierPath* p = Make({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, false);
  EXPECT_NEAR(p->length(), 30, 1e-3f);
  struct Case {
    End end;
    float d, x;
  } cases[] = {
      {End::Loop, 35, 5},   {End::Loop, -5, 25},   {End::Loop, 60, 0},    {End::Reverse, 35, 25},
      {End::Reverse, 65, 5}, {End::Reverse, -5, 5}, {End::Stop, 35, 30},   {End::Stop, -5, 0},
      {End::Stop, 12.5f, 12.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(p->GetPointAtDistance(c.d, c.end).x, c.x, 1e-3f) << static_cast<int>(c.end) << " d=" << c.d;
  // Past the far end the closest point is the end itself.
  EXPECT_NEAR(p->GetClosestPointOnPath({40, 3, 0}).x, 30, 1e-4f);
  EXPECT_NEAR(p->GetClosestDistanceAlongPath({-4, 0, 2}), 0, 1e-4f);
}

TEST_F(PathTest, RotationAtDistanceFacesAlongTheTangent) {
  // A quarter turn from +z to +x in the ground plane, then a climb.
  BezierPath* p = Make({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 0, 10}, {15, 0, 10}, {20, 5, 10}, {25, 5, 10}},
                       false);
  Vector3 f0 = p->GetRotationAtDistance(0, End::Stop) * Vector3::forward();
  EXPECT_NEAR(f0.z, 1, 1e-4f);
  Vector3 fEnd = p->GetRotationAtDistance(1e6f, End::Stop) * Vector3::forward();
  EXPECT_NEAR(fEnd.x, 1, 1e-4f);
  // Mid-climb the nose is up (negative pitch) and there is no roll.
  float mid = p->length() - 0.5f * Vector3::Distance({10, 0, 10}, {25, 5, 10});
  eng::Quaternion q = p->GetRotationAtDistance(mid, End::Stop);
  Vector3 f = q * Vector3::forward(), r = q * Vector3::right();
  EXPECT_GT(f.y, 0.1f);
  EXPECT_NEAR(r.y, 0, 1e-4f);
  Vector3 dir = p->GetDirectionAtDistance(mid, End::Stop);
  EXPECT_NEAR(Vector3::Dot(dir, f), 1, 1e-4f);
}

TEST_F(PathTest, TheTableFollowsChangedPointsAndBadCountsLogAnError) {
  eng::LogCapture log;
  BezierPath* p = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false);
  EXPECT_FALSE(p->valid());
  EXPECT_EQ(p->GetClosestPointOnPath({5, 5, 5}), p->transform().position());
  EXPECT_EQ(p->length(), 0);
  EXPECT_EQ(log.count(eng::LogLevel::Error, "controlPoints needs 3n + 1 points"), 1);
  p->controlPoints.push_back({3, 0, 0});
  EXPECT_TRUE(p->valid());
  EXPECT_NEAR(p->length(), 3, 1e-4f);
  p->transform().setLocalScale({2, 2, 2});
  EXPECT_NEAR(p->length(), 6, 1e-4f);
}

// Hostile data: non-finite points are refused, a huge path keeps its table in
// bounds, and a NaN distance still answers a point on the path.
TEST_F(PathTest, NonFinitePointsAreRefusedAndLongPathsKeepTheTableInBounds) {
  eng::LogCapture log;
  const float nan = std::nanf(""), inf = INFINITY;
  for (Vector3 bad : {Vector3{nan, 0, 0}, Vector3{0, inf, 0}}) {
    log.clear();
    BezierPath* p = Make({{0, 0, 0}, {1, 0, 0}, bad, {3, 0, 0}}, false);
    EXPECT_FALSE(p->valid());
    EXPECT_EQ(p->GetPointAtDistance(1), p->transform().position());
    EXPECT_EQ(log.count(eng::LogLevel::Error, "controlPoints[2] is not a finite point"), 1);
  }
  log.clear();
  BezierPath* scaled = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false);
  scaled->transform().setLocalScale({3e38f, 3e38f, 3e38f});
  EXPECT_FALSE(scaled->valid()) << "a finite point scaled past float range";

  // 200,000 segments of 1024 rows would be 800 MB of table.
  log.clear();
  std::vector<Vector3> pts;
  const int segments = 200000;
  for (int i = 0; i <= 3 * segments; ++i) pts.push_back({static_cast<float>(i), 0, 0});
  BezierPath* longPath = Make(pts, false);
  longPath->samplesPerSegment = 1024;
  ASSERT_TRUE(longPath->valid());
  EXPECT_EQ(log.count(eng::LogLevel::Warning, "samples per segment are used"), 1);
  EXPECT_NEAR(longPath->length(), 3.0f * segments, 3.0f * segments * 1e-3f);
  const Vector3 q = longPath->GetPointAtDistance(nan);
  EXPECT_TRUE(std::isfinite(q.x) && q.y == 0) << q.x;
  EXPECT_TRUE(std::isfinite(longPath->GetClosestDistanceAlongPath({nan, 0, 0})));

  // More segments than the table can hold two rows of: refused.
  log.clear();
  pts.resize(3 * static_cast<size_t>(BezierPath::kMaxSamples / 2 + 1) + 1, Vector3{});
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = {static_cast<float>(i), 0, 0};
  BezierPath* tooLong = Make(std::move(pts), false);
  EXPECT_FALSE(tooLong->valid());
  EXPECT_EQ(log.count(eng::LogLevel::Error, "segments, more than the"), 1);
}

}  // namespace
