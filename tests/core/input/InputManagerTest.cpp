/*
 * Feeds pointer events to the input system and checks the drag values InputManager derives from
 * them. Queued events take effect in the next Frame, so each step queues first, ticks once and
 * then reads. The expected numbers follow a factor of 0.9 per frame, and InputManager's drag
 * values carry over from one frame to the next, so the order of frames matters.
 */
#include "core/input/InputManager.hpp"

#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"

using eng::Vector3;

namespace {

constexpr float kDt = 1.0f / 60;

class InputManagerTest : public ::testing::Test {
 protected:
  // The screen size is global and outlives the fixture, so the destructor sets another size for
  // whatever runs next. The ratio tests depend on the width of 1080.
  InputManagerTest() { eng::Screen::SetSize(1080, 1920); }
  ~InputManagerTest() override { eng::Screen::SetSize(720, 1280); }

  void Frame() { engine.Tick(kDt); }

  eng::LogCapture log;
  eng::Engine engine;
  // Both references are taken from the running engine, so they must stay below it: members are
  // initialised in the order they are declared.
  eng::InputSystem& input = engine.System<eng::InputSystem>();
  InputManager& im = *InputManager::Instance();
};

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

}  // namespace

TEST_F(InputManagerTest, DragsWhileHeldAndDecayAfterRelease) {
  input.QueuePointerDown(100, 200);
  Frame();
  EXPECT_TRUE(im.IsInputDown());
  ExpectNear(im.TouchPosition(), {100, 200, 0}, "touch");
  ExpectNear(im.Drag(), {}, "drag at the press");
  ExpectNear(im.DeltaDrag(), {}, "delta at the press");

  input.QueuePointerMove(150, 200);
  Frame();
  ExpectNear(im.DeltaDrag(), {50, 0, 0}, "delta");
  // The press was at x 100, so the movement is 50, and 50 * 0.9 = 45. The damped sum gives the
  // same: (0 + 50) * 0.9.
  ExpectNear(im.Drag(), {45, 0, 0}, "drag");
  ExpectNear(im.DampedDrag(), {45, 0, 0}, "damped");

  Frame();  // held still: no new movement, the offset stays, the sum decays
  ExpectNear(im.DeltaDrag(), {}, "delta held still");
  ExpectNear(im.Drag(), {45, 0, 0}, "drag held still");
  ExpectNear(im.DampedDrag(), {40.5f, 0, 0}, "damped held still");

  input.QueuePointerUp(150, 200);
  Frame();
  EXPECT_FALSE(im.IsInputDown());
  ExpectNear(im.DeltaDrag(), {}, "delta at the release");
  // The offset starts to shrink in the release frame itself: 45 * 0.9 = 40.5, then 36.45 a frame
  // later. The damped sum already shrank while the pointer was held still, so it is one step ahead
  // at 32.805.
  ExpectNear(im.Drag(), {40.5f, 0, 0}, "drag at the release");
  Frame();
  ExpectNear(im.Drag(), {36.45f, 0, 0}, "drag after the release");
  ExpectNear(im.DampedDrag(), {32.805f, 0, 0}, "damped after the release");
  // After 200 more frames 0.9 to that power is below 1e-9, far under the tolerance of ExpectNear.
  for (int i = 0; i < 200; ++i) Frame();
  ExpectNear(im.Drag(), {}, "drag long after");
  ExpectNear(im.DampedDrag(), {}, "damped long after");

  // A new press starts from its own point.
  input.QueuePointerDown(500, 500);
  Frame();
  input.QueuePointerMove(500, 520);
  Frame();
  // The jump from the old release point to (500, 500) adds nothing; only the 20 moved since the
  // new press count, and 20 * 0.9 = 18.
  ExpectNear(im.DeltaDrag(), {0, 20, 0}, "delta of the next press");
  ExpectNear(im.Drag(), {0, 18, 0}, "drag of the next press");
}

TEST_F(InputManagerTest, SensitivityScalesTheDampedSumTwice) {
  eng::ReadContext rc;  // the designer's value, set the way a scene file sets it
  InputManager::StaticType().findField("m_Sensitivity")->read(&im, eng::Json(2), rc);
  input.QueuePointerDown(0, 0);
  Frame();
  input.QueuePointerMove(10, 0);
  Frame();
  ExpectNear(im.DeltaDrag(), {20, 0, 0}, "delta");
  ExpectNear(im.Drag(), {18, 0, 0}, "drag");
  // 10 pixels times 2 are 20, damping leaves 18, and reading doubles that to 36.
  ExpectNear(im.DampedDrag(), {36, 0, 0}, "damped: added times 2, read times 2");
  ExpectNear(im.RatioDrag(), {10.0f / 1080 / 0.8f, 0, 0}, "ratio ignores sensitivity");
}

TEST_F(InputManagerTest, RatioDragIsFrameMovementOverEightyPercentOfTheWidth) {
  input.QueuePointerDown(0, 0);
  Frame();
  // 80 percent of 1080 is 864, so x gives 1. The y movement is divided by the width as well, not
  // the height: -432 / 864 = -0.5.
  input.QueuePointerMove(864, -432);
  Frame();
  ExpectNear(im.RatioDrag(), {1, -0.5f, 0}, "ratio");
  // A screen of zero width must yield a zero ratio, not an infinite or NaN one.
  eng::Screen::SetSize(0, 0);
  ExpectNear(im.RatioDrag(), {}, "no screen");
}
