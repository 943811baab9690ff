// The waypoint follower: the list collected from "Path", the move, the
// one-frame-late advance and the wrap, and the guide drawing.
#include <gtest/gtest.h>

#include "engine/math/Quaternion.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "samples/Waypoints/EditorPathScript.hpp"
#include "samples/Waypoints/MoveOnPathScript.hpp"

namespace {

using eng::Vector3;
constexpr float kDt = 0.1f;

struct Waypoints : ::testing::Test {
  eng::LogCapture log;
  eng::Engine e;
  EditorPathScript* path = nullptr;

  // "Path" with waypoints A (0,0,0), B (10,0,0) holding an inactive child and
  // an active child C (10,0,10); D (0,0,10).
  void SetUp() override {
    auto* p = e.CreateObject("Path");
    auto add = [&](const char* n, Vector3 at, eng::Transform* parent) {
      auto* o = e.CreateObject(n, parent);
      o->transform().setPosition(at);
      return o;
    };
    add("A", {0, 0, 0}, &p->transform());
    auto* b = add("B", {10, 0, 0}, &p->transform());
    add("Hidden", {50, 0, 50}, &b->transform())->SetActive(false);
    add("C", {10, 0, 10}, &b->transform());
    add("D", {0, 0, 10}, &p->transform());
    path = p->AddComponent<EditorPathScript>();
  }
  MoveOnPathScript* Mover(float speed, int start = 0) {
    auto* o = e.CreateObject("Mover");
    auto* m = o->AddComponent<MoveOnPathScript>();
    m->speed = speed;
    m->CurrentWayPointID = start;
    m->isStart = true;
    return m;
  }
};

TEST_F(Waypoints, ListIsTheActiveDescendantsDepthFirstWithoutThePathItself) {
  ASSERT_EQ(path->path_objs.size(), 4u);
  const char* want[] = {"A", "B", "C", "D"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(path->path_objs[i]->gameObject().name(), want[i]);
}

TEST_F(Waypoints, GuidesAreAnOpenChainWithSpheresFromTheSecondWaypoint) {
  eng::DebugDraw::Line({}, {1, 1, 1}, {});  // last preview frame's guides are cleared
  path->rayColor = {1, 0, 0, 1};
  e.PreviewFrame();
  int lines = 0, spheres = 0;
  for (const eng::DebugShape& s : eng::DebugDraw::Shapes()) {
    lines += s.kind == eng::DebugShape::Kind::Line;
    if (s.kind == eng::DebugShape::Kind::WireSphere) {
      ++spheres;
      EXPECT_FLOAT_EQ(s.b.x, 0.05f);
      EXPECT_NE(s.a, Vector3{});  // waypoint A gets none
    }
    EXPECT_EQ(s.color.r, 1);
    EXPECT_EQ(s.color.g, 0);
  }
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(spheres, 3);
}

TEST_F(Waypoints, GuidesAreDrawnOnlyInPreviewAndOnlyForEnabledActivePaths) {
  eng::DebugDraw::Clear();
  for (int i = 0; i < 3; ++i) e.Tick(kDt);
  EXPECT_TRUE(eng::DebugDraw::Shapes().empty());  // play never runs the guide step
  path->setEnabled(false);
  e.PreviewFrame();
  EXPECT_TRUE(eng::DebugDraw::Shapes().empty());
  path->setEnabled(true);
  path->gameObject().SetActive(false);
  e.PreviewFrame();
  EXPECT_TRUE(eng::DebugDraw::Shapes().empty());
  path->gameObject().SetActive(true);
  e.PreviewFrame();
  EXPECT_EQ(eng::DebugDraw::Shapes().size(), 6u);
  e.PreviewFrame();  // refilled, not appended
  EXPECT_EQ(eng::DebugDraw::Shapes().size(), 6u);
}

TEST_F(Waypoints, SpeedZeroStaysAtTheStartWaypointAndOnlyTurns) {
  MoveOnPathScript* m = Mover(0, 1);
  e.Tick(kDt);
  EXPECT_EQ(m->transform().position(), Vector3(10, 0, 0));
  // Placed at B and heading for B, which is within reach: the index moves on to C.
  EXPECT_EQ(m->CurrentWayPointID, 2);
  m->transform().setRotation(eng::Quaternion::Euler(0, -90, 0));  // facing -x, away from C
  e.Tick(kDt);
  EXPECT_EQ(m->CurrentWayPointID, 2);
  Vector3 f0 = m->transform().forward();
  e.Tick(kDt);
  EXPECT_EQ(m->transform().position(), Vector3(10, 0, 0));
  EXPECT_GT(Vector3::Dot(m->transform().forward(), Vector3{0, 0, 1}), Vector3::Dot(f0, Vector3{0, 0, 1}));
}

TEST_F(Waypoints, AdvanceComesOneFrameAfterArrivingAndWrapsToTheFirst) {
  MoveOnPathScript* m = Mover(50, 3);  // starts at D, heads for D first
  e.Tick(kDt);                         // first frame: placed at D; the frame step reaches it
  EXPECT_EQ(m->CurrentWayPointID, 0);  // D was the last: wraps to A
  // Heading for A at 5 units a frame from (0,0,10): frames end at z 5, 0.
  e.Tick(kDt);
  EXPECT_NEAR(m->transform().position().z, 5, 1e-4f);
  EXPECT_EQ(m->CurrentWayPointID, 0);
  e.Tick(kDt);
  EXPECT_NEAR(m->transform().position().z, 0, 1e-4f);
  EXPECT_EQ(m->CurrentWayPointID, 0);  // arrived, but the test used the position before the move
  e.Tick(kDt);
  EXPECT_EQ(m->CurrentWayPointID, 1);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

TEST_F(Waypoints, AStartIndexPastTheListIsReportedAsAnError) {
  MoveOnPathScript* m = Mover(1, 9);
  e.Tick(kDt);
  EXPECT_GE(log.count(eng::LogLevel::Error, "MoveOnPathScript"), 1);
  EXPECT_EQ(m->transform().position(), Vector3{});
}

}  // namespace
