// Joystick driven by queued pointer input through the UI event system.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "widgets/Joystick.hpp"

namespace {

struct JoystickTest : ::testing::Test {
  eng::Engine e;
  eng::InputSystem* in = nullptr;
  Joystick* stick = nullptr;
  eng::RectTransform* knob = nullptr;

  // A 200 x 200 base centred at (200, 200) on a 400 x 400 screen, a 60 x 60 knob.
  void SetUp() override {
    eng::Screen::SetSize(400, 400);
    auto* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
    auto* base = e.CreateObject("Joystick", &canvas->transform());
    auto* rt = base->AddComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {200, 200};
    rt->setAnchoredPosition({200, 200});
    base->AddComponent<eng::Image>();
    auto* k = e.CreateObject("Knob", &base->transform());
    knob = k->AddComponent<eng::RectTransform>();
    knob->sizeDelta = {60, 60};
    stick = base->AddComponent<Joystick>();
    stick->handle = knob;
    in = &e.System<eng::InputSystem>();
    e.Tick(1.0f / 60);
  }
  void TearDown() override { eng::Screen::SetSize(720, 1280); }
  void Frame() { e.Tick(1.0f / 60); }
};

TEST_F(JoystickTest, DragMapsToTheDirectionClampedToTheRimAndSpringsBack) {
  in->QueuePointerDown(250, 200);  // half way right
  Frame();
  EXPECT_TRUE(stick->dragging());
  EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-4f);
  EXPECT_NEAR(stick->Direction().y, 0, 1e-4f);
  EXPECT_NEAR(knob->anchoredPosition().x, 50, 1e-3f);
  // The pointer may leave the base: the knob stays on the rim, length 1.
  in->QueuePointerMove(200, 500);
  Frame();
  EXPECT_NEAR(stick->Direction().x, 0, 1e-4f);
  EXPECT_NEAR(stick->Direction().y, 1, 1e-4f);
  in->QueuePointerMove(400, 0);
  Frame();
  EXPECT_NEAR(stick->Direction().magnitude(), 1, 1e-4f);
  EXPECT_NEAR(stick->Direction().x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(stick->Direction().y, -std::sqrt(0.5f), 1e-4f);
  in->QueuePointerUp(400, 0);
  Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->Direction().x, 0);
  EXPECT_EQ(stick->Direction().y, 0);
  EXPECT_EQ(knob->anchoredPosition().x, 0);
  EXPECT_EQ(knob->anchoredPosition().y, 0);
}

// A second finger grabs the stick while the first holds the pointer elsewhere:
// the stick follows its own finger only, and lets go when that finger lifts.
TEST_F(JoystickTest, ASecondFingerDrivesTheStickWhateverThePrimaryPointerDoes) {
  using P = eng::TouchPhase;
  in->QueueTouch(0, P::Began, 380, 380);  // the primary pointer, off the stick
  Frame();
  in->QueueTouch(1, P::Began, 250, 200);
  Frame();
  ASSERT_TRUE(stick->dragging());
  EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-4f);
  in->QueueTouch(0, P::Moved, 390, 10);  // the other finger's moves do not steer
  in->QueueTouch(1, P::Moved, 200, 300);
  Frame();
  EXPECT_NEAR(stick->Direction().x, 0, 1e-4f);
  EXPECT_NEAR(stick->Direction().y, 1, 1e-4f);
  in->QueueTouch(0, P::Ended, 390, 10);  // nor does its lift release the stick
  Frame();
  EXPECT_TRUE(stick->dragging());
  EXPECT_NEAR(stick->Direction().y, 1, 1e-4f);
  in->QueueTouch(1, P::Ended, 200, 300);
  Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->Direction().magnitude(), 0);
  // A finger dropped without a lift (focus lost) lets go too.
  in->QueueTouch(2, P::Began, 150, 200);
  Frame();
  ASSERT_TRUE(stick->dragging());
  in->Reset();
  Frame();
  EXPECT_FALSE(stick->dragging());
}

TEST_F(JoystickTest, APressOutsideTheBaseDoesNotGrabIt) {
  in->QueuePointerDown(380, 380);
  Frame();
  in->QueuePointerMove(200, 250);
  Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->Direction().magnitude(), 0);
}

TEST_F(JoystickTest, DeadZoneDefaultsToZeroAndMasksSmallDeflections) {
  EXPECT_EQ(stick->deadZone, 0);
  in->QueuePointerDown(201, 200);  // 0.01 of the radius still reads
  Frame();
  EXPECT_NEAR(stick->Direction().x, 0.01f, 1e-4f);
  stick->deadZone = 0.2f;
  in->QueuePointerMove(220, 200);  // exactly at the dead zone: zero
  Frame();
  EXPECT_EQ(stick->Direction().x, 0);
  // The knob still shows where the finger is.
  EXPECT_NEAR(knob->anchoredPosition().x, 20, 1e-3f);
  in->QueuePointerMove(230, 200);
  Frame();
  EXPECT_NEAR(stick->Direction().x, 0.3f, 1e-4f);
}

}  // namespace
