// Runner samples through the engine: joystick and key movement, the minion on
// a path, the follower, the limiter log.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "samples/Runner/CharacterMovement.hpp"
#include "samples/Runner/Minion.hpp"
#include "samples/Runner/RunnerMovement.hpp"
#include "samples/Runner/RunnerPathLimiter.hpp"
#include "samples/Runner/TransformFollower.hpp"

namespace {

using eng::Vector3;
using SorvelLibrary::Tools::Paths::BezierPath;

// A 60 Hz frame. Expected distances below are a speed times this value, so a speed of 5 moves
// 5/60, about 0.083 units, in one tick.
constexpr float kDt = 1.0f / 60;

// Shared scene for the tests below: SetUp builds a canvas with one joystick, Hold queues pointer
// input for it, and a following Tick makes the behaviours act on that input.
struct Runner : ::testing::Test {
  eng::LogCapture log;
  eng::Engine e;
  eng::InputSystem* in = nullptr;
  Joystick* stick = nullptr;

  // A joystick whose base (radius 100 px) is centred at (200, 200).
  void SetUp() override {
    // The joystick coordinates in Hold are pixels of this 400 x 400 screen, so the size is set
    // before the canvas is built.
    eng::Screen::SetSize(400, 400);
    in = &e.System<eng::InputSystem>();
    auto* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
    auto* base = e.CreateObject("Joystick", &canvas->transform());
    auto* rt = base->AddComponent<eng::RectTransform>();
    // Both anchors sit on the parent's lower-left corner, so the anchored position counts pixels
    // from there and matches pointer coordinates.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {200, 200};
    rt->setAnchoredPosition({200, 200});
    base->AddComponent<eng::Image>();
    stick = base->AddComponent<Joystick>();
  }
  // The screen size is static and outlives the fixture, so it is put back for whichever test runs
  // next.
  void TearDown() override { eng::Screen::SetSize(720, 1280); }
  // Holds the stick at (x, y) of its radius for the next frame.
  void Hold(float x, float y) {
    // The first hold has to press the stick; later ones drag it, since the pointer is never
    // released. Hold(0.6, 0.8) lands at pixel (260, 280). A tick must pass between two holds,
    // because dragging() changes when the queued press is processed.
    if (!stick->dragging())
      in->QueuePointerDown(200 + 100 * x, 200 + 100 * y);
    else
      in->QueuePointerMove(200 + 100 * x, 200 + 100 * y);
  }
  // Creates a runner at the origin with its references set before its first tick, and hands the
  // object back through player. The reference is turned by 90 degrees so that a step along world
  // axes instead of the reference axes gives a different result.
  RunnerMovement* MakeRunner(eng::SceneObject*& player) {
    auto* ref = e.CreateObject("PathRef");
    ref->transform().setRotation(eng::Quaternion::Euler(0, 90, 0));  // forward +x, right -z
    player = e.CreateObject("Player");
    auto* r = player->AddComponent<RunnerMovement>();
    r->m_Tpath = &ref->transform();
    r->joystick = stick;
    return r;
  }
};

TEST_F(Runner, JoystickAtOrBelowTheMinimumLeavesTheRunnerAsItIs) {
  eng::SceneObject* p;
  MakeRunner(p);
  p->transform().setRotation(eng::Quaternion::Euler(0, 40, 0));
  // The threshold itself counts as no input: 0.1 must leave both position and heading alone, while
  // 0.12 further down moves the runner.
  for (float x : {0.0f, 0.05f, 0.1f}) {
    Hold(x, 0);
    e.Tick(kDt);
    EXPECT_EQ(p->transform().position(), Vector3{}) << x;
    EXPECT_NEAR(p->transform().eulerAngles().y, 40, 1e-3f) << x;
  }
  Hold(0.12f, 0);
  e.Tick(kDt);
  EXPECT_NE(p->transform().position(), Vector3{});
}

TEST_F(Runner, StepFollowsTheReferenceAxesAndTurnsTowardTheStick) {
  eng::SceneObject* p;
  MakeRunner(p);
  // This stick vector has length 1, so it lies on the rim of the joystick and is not shortened by
  // the radius.
  Hold(0.6f, 0.8f);
  e.Tick(kDt);
  // forward (+x) * 0.8 * 5 + right (-z) * 0.6 * 5, times the frame time.
  Vector3 got = p->transform().position();
  EXPECT_NEAR(got.x, 4 * kDt, 1e-4f);
  EXPECT_NEAR(got.z, -3 * kDt, 1e-4f);
  // The heading is the angle of the stick alone, about 36.87 degrees. Adding the 90 degrees of the
  // reference would give 126.87.
  EXPECT_NEAR(p->transform().eulerAngles().y, std::atan2(0.6f, 0.8f) * 57.29578f, 1e-2f);
}

// Holds the stick straight back for one frame under each flag combination. Either flag alone is
// enough to let the runner go backward.
TEST_F(Runner, BackwardClampOnlyWhenBothFlagsAreOff) {
  struct Case {
    bool back, look;
    bool movesBack;
  } cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {false, false, false}};
  for (const Case& c : cases) {
    eng::SceneObject* p;
    // Each case gets a new runner at the origin, so x after one tick is the length of a single
    // step. The stick stays pressed from one case to the next.
    RunnerMovement* r = MakeRunner(p);
    r->canGoBackward = c.back;
    r->lookAtDirection = c.look;
    Hold(0, -1);
    e.Tick(kDt);
    float x = p->transform().position().x;  // forward is +x
    if (c.movesBack)
      EXPECT_NEAR(x, -5 * kDt, 1e-4f) << c.back << c.look;
    else
      EXPECT_EQ(x, 0) << c.back << c.look;
    e.Destroy(p);
  }
}

// Starts 0.01 short of the limit, so one frame to the right would cross it. The position must come
// back exactly, with a speed of 0, although the turn to 90 degrees is kept.
TEST_F(Runner, CharacterMovementUndoesAStepPastTheLimitButStillTurns) {
  auto* minion = e.CreateObject("Minion");
  auto* p = e.CreateObject("Character");
  auto* c = p->AddComponent<CharacterMovement>();
  // The minion stays unrotated at the origin, which makes x the same number in its space and in
  // the world.
  c->pathMinionPlayer = &minion->transform();
  c->limitXMin = -1;
  c->limitXMax = 1;
  p->transform().setPosition({0.99f, 0, 0});
  in->QueueKeyDown("right");
  e.Tick(kDt);
  EXPECT_EQ(p->transform().position(), Vector3(0.99f, 0, 0));
  EXPECT_NEAR(p->transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(c->GetSpeedCharacter(), 0);
  // Releasing right before pressing up leaves movement along z alone, which shows that a rejected
  // step does not block later ones.
  in->QueueKeyUp("right");
  in->QueueKeyDown("up");
  for (int i = 0; i < 30; ++i) e.Tick(kDt);
  EXPECT_GT(p->transform().position().z, 0.5f);
  EXPECT_NEAR(p->transform().position().x, 0.99f, 1e-4f);
}

TEST_F(Runner, MinionRidesThePathAndTellsTheRoadEdge) {
  auto* pathObj = e.CreateObject("Path");
  auto* path = pathObj->AddComponent<BezierPath>();
  // Straight along +z, climbing 1 in 10.
  path->controlPoints = {{0, 0, 0}, {0, 1, 10}, {0, 2, 20}, {0, 3, 30}};
  auto* target = e.CreateObject("Target");
  target->transform().setPosition({4, 0, 12});
  auto* mo = e.CreateObject("Minion");
  auto* m = mo->AddComponent<Minion>();
  m->pathCreator = path;
  m->target = &target->transform();
  e.Tick(kDt);
  Vector3 at = mo->transform().position();
  EXPECT_NEAR(at.x, 0, 1e-3f);
  // Compares height with distance instead of a fixed point, so the check holds however far along
  // the path the first frame puts the minion.
  EXPECT_NEAR(at.y * 10, at.z, 1e-2f);
  Vector3 angles = mo->transform().eulerAngles();
  EXPECT_NEAR(angles.x, 360 - std::atan(0.1f) * 57.29578f, 1e-2f);  // nose up, wrapped to [0, 360)
  EXPECT_NEAR(angles.y, 0, 1e-2f);
  EXPECT_NEAR(angles.z, 0, 1e-3f);
  // Road half-width 9 in the minion's space: 9 is on the road, 9.01 off it.
  mo->transform().setRotation(eng::Quaternion::identity());
  mo->transform().setPosition({0, 0, 0});
  EXPECT_FALSE(m->ItsOutOfTheRoad(Vector3{9, 0, 0}));
  EXPECT_FALSE(m->ItsOutOfTheRoad(Vector3{-9, 0, 0}));
  EXPECT_TRUE(m->ItsOutOfTheRoad(Vector3{9.01f, 0, 0}));
  EXPECT_TRUE(m->ItsOutOfTheRoad(Vector3{-9.01f, 0, 0}));
  // The Transform overload must agree with the Vector3 one. Only the sideways distance is past the
  // edge; z is 3.
  target->transform().setPosition({9.01f, 0, 3});
  EXPECT_TRUE(m->ItsOutOfTheRoad(target->transform()));
}

TEST_F(Runner, FollowerWarnsEveryFrameWithoutATargetAndFollowsWithOne) {
  auto* cam = e.CreateObject("Cam");
  auto* f = cam->AddComponent<TransformFollower>();
  cam->transform().setPosition({1, 2, 3});
  // Three frames give three warnings, so the message is not limited to the first one, and the
  // camera stays where it was put.
  for (int i = 0; i < 3; ++i) e.Tick(kDt);
  EXPECT_EQ(log.count(eng::LogLevel::Warning, "Missing target ref !"), 3);
  EXPECT_EQ(cam->transform().position(), Vector3(1, 2, 3));

  auto* t = e.CreateObject("Target");
  t->transform().setPosition({10, 0, 0});
  t->transform().setRotation(eng::Quaternion::Euler(0, 90, 0));
  // Setting the target between frames is enough for the next tick to follow it.
  f->target = &t->transform();
  f->targetLookAt = &t->transform();
  f->offsetPosition = {0, 5, -10};  // self space: behind the target's back is -x
  e.Tick(kDt);
  Vector3 p = cam->transform().position();
  // The target faces +x, so 10 behind it is x = 10 - 10 = 0, and the height offset gives y = 5.
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.y, 5, 1e-4f);
  Vector3 fw = cam->transform().forward();
  Vector3 want = (Vector3{10, 0, 0} - p).normalized();
  // Both vectors have length 1, so a dot product of 1 means the camera looks straight at the
  // target, along (10, -5, 0) normalized.
  EXPECT_NEAR(Vector3::Dot(fw, want), 1, 1e-4f);
  // In world space the offset is added unrotated: (10, 0, 0) + (0, 5, -10) has z = -10, where self
  // space gave 0.
  f->offsetPositionSpace = TransformFollower::Space::World;
  f->lookAt = false;
  e.Tick(kDt);
  EXPECT_NEAR(cam->transform().position().z, -10, 1e-4f);
  EXPECT_NEAR(cam->transform().eulerAngles().y, 90, 1e-3f);
}

TEST_F(Runner, LimiterLogsItsPositionInThePathSpaceOnce) {
  auto* path = e.CreateObject("Path");
  // The path is only shifted, so the limiter at (3, 2, 1) is at (2, 2, 1) in its space. The second
  // tick shows that the line is not logged again.
  path->transform().setPosition({1, 0, 0});
  auto* o = e.CreateObject("Limiter");
  o->transform().setPosition({3, 2, 1});
  o->AddComponent<RunnerPathLimiter>()->path = path;
  e.Tick(kDt);
  e.Tick(kDt);
  EXPECT_EQ(log.count(eng::LogLevel::Info, "(2.00, 2.00, 1.00)"), 1);
}

}  // namespace
