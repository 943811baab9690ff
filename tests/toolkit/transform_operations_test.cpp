// Positions along curves, rotations, bounces and shakes.
#include <cmath>
#include <memory>
#include <vector>

#include "ToolkitFixture.hpp"
#include "engine/math/Quaternion.hpp"
#include "toolkit/Actions/Bounce.hpp"
#include "toolkit/Actions/Position.hpp"
#include "toolkit/Actions/Shaking.hpp"
#include "toolkit/Core/RoutineInstance.hpp"
#include "toolkit/Core/SorvelTools.hpp"
#include "toolkit/EasingTools/Easing.hpp"
#include "toolkit/MathTools/BezierCurve.hpp"

namespace {

using namespace toolkit_test;
using SorvelLibrary::Core::RoutineInstance;
using SorvelLibrary::Core::SorvelTools;
using SorvelLibrary::Core::EasingTools::Easing;
using SorvelLibrary::Core::MathTools::BezierCurve;
using eng::Quaternion;
using eng::Vector3;
namespace Actions = SorvelLibrary::Core::Actions;

// Signed angle about Z of a rotation that turns about Z only.
float ZAngle(Quaternion q) { return 2.0f * std::atan2(q.z, q.w) * 57.29578f; }

// Compares each component with an absolute tolerance. The default of 1e-5 is barely above the
// spacing of floats near 100 (about 7.6e-6), so larger coordinates need a wider one.
void ExpectNearV(Vector3 a, Vector3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(BezierCurve, NestedFormIsTheCubicCurveAndExtrapolates) {
  const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, -2);
  // The last two values lie outside 0..1, where a clamped curve would stay at p3 or p0. At t = 0.5
  // the weights are 0.125, 0.375, 0.375 and 0.125, which gives (2, 1.5, 0.125).
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 1.5f, -0.5f}) {
    const float u = 1 - t;
    const Vector3 bernstein = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    ExpectNearV(BezierCurve::QuadraticBezierCurves(p0, p1, p2, p3, t), bernstein, 1e-4f);
  }
  EXPECT_EQ(BezierCurve::QuadraticBezierCurves(p0, p1, p2, p3, 1), p3);
}

class TransformOperations : public ToolkitTest {};

TEST_F(TransformOperations, CurveOffsetsAreAddedToTheStart) {
  // Both inner points at the start: a straight line at start + f^3 (end - start).
  eng::Transform& t = Make().transform();
  t.setLocalPosition(Vector3(10, 0, 0));
  auto flat = std::make_shared<BezierCurve>(Vector3::zero(), Vector3::zero());
  // The call itself takes the first step of 0.25 s, so with a duration of 1 the progress is
  // already 0.25 on return. The offset is then 4 * 0.015625 = 0.0625, giving x = 10.0625.
  SorvelTools::LocalPosition(t, Vector3(14, 4, 0), 1, 0, flat);
  ExpectNearV(t.localPosition(), Vector3(10, 0, 0) + Vector3(4, 4, 0) * (0.25f * 0.25f * 0.25f));

  // The same bend wherever the move starts.
  auto arc = std::make_shared<BezierCurve>(Vector3(0, 4, 0), Vector3(0, 4, 0));
  eng::Transform& a = Make().transform();
  eng::Transform& b = Make().transform();
  b.setLocalPosition(Vector3(100, 50, 0));
  SorvelTools::LocalPositionAdd(a, Vector3(4, 0, 0), 1, 0, arc);
  SorvelTools::LocalPositionAdd(b, Vector3(4, 0, 0), 1, 0, arc);
  // The second step brings progress to 0.5. The inner points weigh 0.375 each, so y has risen by 2
  // * 0.375 * 4 = 3.
  Frames(1);
  ExpectNearV(b.localPosition() - Vector3(100, 50, 0), a.localPosition());
  EXPECT_GT(a.localPosition().y, 1);
}

TEST_F(TransformOperations, OnlyCurvedWorldPositionPassesTheEndWithAnOvershootingEase) {
  auto curve = std::make_shared<BezierCurve>(Vector3::zero(), Vector3::zero());
  struct Case {
    bool world;
    bool curved;
    bool overshoots;
  };
  for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false},
                       Case{false, false, false}}) {
    eng::Transform& t = Make().transform();
    // A function pointer carries no default arguments, so the call below spells out every one.
    // Both functions need the same signature for the conditional to compile.
    auto start = c.world ? &SorvelTools::PositionAdd : &SorvelTools::LocalPositionAdd;
    int done = 0;
    start(t, Vector3(10, 0, 0), 2, 0, c.curved ? curve : nullptr, Easing::EaseOutBack, [&] { ++done; });
    float furthest = t.localPosition().x;
    while (done == 0) {
      Frames(1);
      furthest = std::max(furthest, t.localPosition().x);
    }
    // The ease goes above 1 before it settles. The curved world move follows it past x = 10, while
    // the other three stay at or below 10.
    EXPECT_EQ(furthest > 10, c.overshoots) << "world " << c.world << " curved " << c.curved;
    EXPECT_EQ(t.localPosition(), Vector3(10, 0, 0));
  }
}

TEST_F(TransformOperations, AddTakesTheOffsetFromWhereTheObjectWasWhenBuilt) {
  eng::Transform& t = Make().transform();
  t.setLocalPosition(Vector3(2, 0, 0));
  // Start (2, 0, 0) and end (2, 1, 0) are fixed here, although the move waits 0.5 s. The jump to
  // (7, 7, 7) during the wait is overwritten and does not shift the end.
  SorvelTools::LocalPositionAdd(t, Vector3(0, 1, 0), 1, 0.5f);
  t.setLocalPosition(Vector3(7, 7, 7));
  Frames(8);
  EXPECT_EQ(t.localPosition(), Vector3(2, 1, 0));
}

TEST_F(TransformOperations, WorldOperationsWriteWorldValuesUnderATurnedParent) {
  eng::SceneObject& parent = Make("Parent");
  parent.transform().setPosition(Vector3(10, 0, 0));
  parent.transform().setLocalRotation(Quaternion::Euler(0, 0, 45));
  eng::Transform& child = Make("Child").transform();
  child.SetParent(&parent.transform(), false);

  // Both operations run on the same child at once. Written as a local position, (12, 3, 0) would
  // land at about (16.4, 10.6, 0) in the world, because the parent is shifted by 10 and turned by
  // 45 degrees.
  SorvelTools::Position(child, Vector3(12, 3, 0), 1);
  SorvelTools::Euler(child, Vector3(0, 0, 90), 1);
  // A 1 s operation steps to 0.25 in the call and to 0.5, 0.75 and 1 in three frames; the fourth
  // frame finishes it.
  Frames(4);
  ExpectNearV(child.position(), Vector3(12, 3, 0), 1e-4f);
  EXPECT_NEAR(ZAngle(child.rotation()), 90, 1e-3f);
  EXPECT_NEAR(ZAngle(child.localRotation()), 45, 1e-3f);
}

TEST_F(TransformOperations, LocalEulerAddTurnsFromTheCurrentRotation) {
  eng::Transform& t = Make().transform();
  t.setLocalRotation(Quaternion::Euler(0, 0, 30));
  SorvelTools::LocalEulerAdd(t, Vector3(0, 0, 60), 1);
  Frames(4);
  EXPECT_NEAR(ZAngle(t.localRotation()), 90, 1e-3f);

  // One in-call step from 10 towards 20 gives 12.5. Starting from the current 90 degrees would
  // give about 72.5.
  SorvelTools::LocalEuler(t, Vector3(0, 0, 10), Vector3(0, 0, 20), 1);
  EXPECT_NEAR(ZAngle(t.localRotation()), 12.5f, 0.05f) << "the start override replaces the current rotation";
}

TEST_F(TransformOperations, BounceRisesFallsAndEndsExactlyBeforeItsCallback) {
  eng::Transform& t = Make().transform();
  std::vector<float> seen;
  int done = 0;
  SorvelTools::Bounce(t, Vector3(1.2f, 1.2f, 1.2f), Vector3(1, 1, 1), 0.5f, 1, 0, nullptr, [&] {
    ++done;
    EXPECT_EQ(t.localScale(), Vector3(1, 1, 1));
  });
  seen.push_back(t.localScale().x);
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    seen.push_back(t.localScale().x);
    // The callback comes one frame after the end is reached: frame 5 writes 1.0, frame 6
    // completes.
    EXPECT_EQ(done, i == 5 ? 1 : 0) << "frame " << i + 1;
  }
  // Phase 1 (0.5 s) rises; the frame that ends it writes 1.2 and takes the
  // first step of phase 2 (1 s) with the same frame time.
  const std::vector<float> want{1.1f, 1.2f, 1.15f, 1.1f, 1.05f, 1.0f, 1.0f};
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-6f) << i;
  Frames(3);
  EXPECT_EQ(done, 1);
}

TEST_F(TransformOperations, ShakeSwingsOutAcrossAndBackInItsShareOfTheDuration) {
  struct Case {
    int swings;
    std::vector<float> angles;  // at the call, then after each frame
  };
  // dt 0.25, duration 1: half a swing out, full swings across, half back.
  for (const Case& c : {Case{1, {5, 10, 5, 0, 0}}, Case{2, {10, 0, -10, 0, 0}}}) {
    eng::Transform& t = Make().transform();
    int done = 0;
    // A swing lasts duration / swings, and the first and last moves take half of that. Two swings
    // take 0.25 s to +10, 0.5 s to -10 and 0.25 s back; one swing takes 0.5 s out and 0.5 s back.
    SorvelTools::Shaking(t, Vector3(0, 0, 1), 10.0f, c.swings, 1, 0, nullptr, [&] { ++done; });
    std::vector<float> seen{ZAngle(t.localRotation())};
    for (size_t i = 1; i < c.angles.size(); ++i) {
      Frames(1);
      seen.push_back(ZAngle(t.localRotation()));
    }
    for (size_t i = 0; i < c.angles.size(); ++i) EXPECT_NEAR(seen[i], c.angles[i], 0.05f) << c.swings << ": " << i;
    EXPECT_EQ(done, 1);
  }
}

TEST_F(TransformOperations, ShakeReturnsExactlyToItsRestUnderATurnedParent) {
  eng::SceneObject& parent = Make("Parent");
  parent.transform().setLocalRotation(Quaternion::Euler(0, 30, 0));
  eng::Transform& t = Make("Child").transform();
  t.SetParent(&parent.transform(), false);
  t.setLocalRotation(Quaternion::Euler(10, 20, 30));
  const Quaternion rest = t.localRotation();
  int done = 0;
  SorvelTools::Shaking(t, Vector3(1, 0.5f, 0), Vector3(8, 8, 8), 3, 1, 0, Easing::EaseInOutSine, [&] { ++done; });
  // With 3 swings the outer halves last 1/6 s, less than one frame, so the shake can overrun its
  // nominal second. Twelve frames (3 s) leave room for that.
  Frames(12);
  EXPECT_EQ(done, 1);
  // Compared without a tolerance: the last write has to be the rotation read at the start, since
  // undoing the swings by multiplication could leave rounding errors.
  EXPECT_EQ(t.localRotation(), rest);
}

TEST_F(TransformOperations, ShakeWithNoSwingIsOverAtOnce) {
  eng::Transform& t = Make().transform();
  const Quaternion rest = t.localRotation();
  for (int swings : {0, -2}) {
    int done = 0;
    SorvelTools::Shaking(t, Vector3(0, 0, 1), 10.0f, swings, 1, 0, nullptr, [&] { ++done; });
    // Zero and negative counts complete inside the call, before a frame has run, whatever the
    // duration of 1 s says.
    EXPECT_EQ(done, 1) << swings;
    EXPECT_EQ(t.localRotation(), rest);
  }
  // No routine may stay behind that could write the rotation later.
  EXPECT_EQ(engine.routines().liveCount(), 0u);
}

}  // namespace
