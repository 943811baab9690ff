// The walking character through the engine: a character controller on a
// floor, moved by the axes, jumping on "Jump" and on the on-screen button.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/PointerEventData.hpp"
#include "samples/Controls/SimplyControls.hpp"

namespace {

using eng::Vector3;
constexpr float kDt = 1.0f / 60;
const float kJumpSpeed = std::sqrt(1.0f * -3.0f * -9.81f);

struct Controls : ::testing::Test {
  eng::LogCapture log;
  eng::Engine e;
  eng::InputSystem* in = nullptr;
  SimplyControls* sc = nullptr;

  void SetUp() override {
    in = &e.System<eng::InputSystem>();
    auto* floor = e.CreateObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<eng::BoxCollider>()->size = {40, 1, 40};
    auto* player = e.CreateObject("Player");
    player->transform().setPosition({0, 1.2f, 0});
    sc = player->AddComponent<SimplyControls>();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) e.Tick(kDt);
  }
  // Settles on the floor.
  void Land() {
    Run(60);
    ASSERT_TRUE(sc->grounded());
  }
  Vector3 pos() const { return sc->transform().position(); }
};

TEST_F(Controls, CreationAddsOneControllerOrKeepsTheOneThere) {
  ASSERT_NE(sc->characterController(), nullptr);
  EXPECT_EQ(sc->gameObject().GetComponents<eng::CharacterController>().size(), 1u);
  auto* other = e.CreateObject("Tuned");
  auto* cc = other->AddComponent<eng::CharacterController>();
  auto* sc2 = other->AddComponent<SimplyControls>();
  EXPECT_EQ(sc2->characterController(), cc);
  EXPECT_EQ(other->GetComponents<eng::CharacterController>().size(), 1u);
}

TEST_F(Controls, FallingAccumulatesAndTheGroundResetsTheFall) {
  auto* high = e.CreateObject("High");
  high->transform().setPosition({5, 6, 0});
  auto* faller = high->AddComponent<SimplyControls>();
  Run(30);  // half a second of free fall
  EXPECT_FALSE(faller->grounded());
  EXPECT_LT(faller->velocity().y, -4.0f);
  Run(90);
  ASSERT_TRUE(faller->grounded());
  // Each grounded frame starts again from zero: one frame of gravity, never more.
  EXPECT_NEAR(faller->velocity().y, -9.81f * kDt, 1e-4f);
  EXPECT_NEAR(high->transform().position().y, 1.0f, 0.15f);  // capsule half height above the floor
}

TEST_F(Controls, JumpsOnlyFromTheGroundAndOnlyOnThePressFrame) {
  Land();
  const float ground = pos().y;
  in->QueueKeyDown("space");
  e.Tick(kDt);
  EXPECT_NEAR(sc->velocity().y, kJumpSpeed - 9.81f * kDt, 1e-4f);
  // Held: no second impulse while rising, and none after landing either.
  float peak = ground;
  for (int i = 0; i < 120; ++i) {
    e.Tick(kDt);
    peak = std::max(peak, pos().y);
    EXPECT_LT(sc->velocity().y, kJumpSpeed - 9.81f * kDt);
  }
  // sqrt(3 g h) rises to 1.5 x jumpHeight.
  EXPECT_NEAR(peak - ground, 1.5f, 0.1f);
  EXPECT_TRUE(sc->grounded());
  EXPECT_NEAR(pos().y, ground, 0.05f);
  in->QueueKeyUp("space");
  Run(2);

  // A press in the air does nothing.
  in->QueueKeyPress("space");
  e.Tick(kDt);
  ASSERT_GT(sc->velocity().y, 0);
  Run(10);
  ASSERT_FALSE(sc->grounded());
  const float vy = sc->velocity().y;
  in->QueueKeyPress("space");
  e.Tick(kDt);
  EXPECT_NEAR(sc->velocity().y, vy - 9.81f * kDt, 1e-4f);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

TEST_F(Controls, WalksAtTheAxisSpeedAndFacesAlongTheMove) {
  Land();
  struct Case {
    const char* keys[2];
    Vector3 dir;
  };
  const Case cases[] = {
      {{"d", nullptr}, {1, 0, 0}},
      {{"up", nullptr}, {0, 0, 1}},
      {{"left", "down"}, {-1, 0, -1}},
  };
  for (const Case& c : cases) {
    for (const char* k : c.keys)
      if (k) in->QueueKeyDown(k);
    Run(60);  // the axes ramp up
    const Vector3 a = pos();
    Run(60);
    const Vector3 step = pos() - a;
    // Each axis at 1 moves 2 units a second along it.
    EXPECT_NEAR(step.x, c.dir.x * 2, 0.05f) << c.keys[0];
    EXPECT_NEAR(step.z, c.dir.z * 2, 0.05f) << c.keys[0];
    const Vector3 fwd = sc->transform().forward();
    EXPECT_NEAR(Vector3::Dot(fwd, c.dir.normalized()), 1, 1e-3f) << c.keys[0];
    for (const char* k : c.keys)
      if (k) in->QueueKeyUp(k);
    Run(60);
  }
  // Standing still keeps the last facing.
  const Vector3 fwd = sc->transform().forward();
  Run(30);
  EXPECT_NEAR(Vector3::Dot(sc->transform().forward(), fwd), 1, 1e-5f);
}

TEST_F(Controls, TheOnScreenJumpButtonJumpsToo) {
  auto* ui = e.CreateObject("Jump Button");
  auto* button = ui->AddComponent<UIButton>();
  sc->jumpButton = button;
  sc->setEnabled(false);  // subscribe with the button set
  sc->setEnabled(true);
  Land();
  eng::PointerEventData ev;
  button->OnPointerDown(ev);
  e.Tick(kDt);
  EXPECT_NEAR(sc->velocity().y, kJumpSpeed - 9.81f * kDt, 1e-4f);
  button->OnPointerUp(ev);
  Run(120);
  EXPECT_TRUE(sc->grounded());
  // A disabled character stops listening.
  sc->setEnabled(false);
  button->OnPointerDown(ev);
  sc->setEnabled(true);
  e.Tick(kDt);
  EXPECT_LE(sc->velocity().y, 0);
}

}  // namespace
