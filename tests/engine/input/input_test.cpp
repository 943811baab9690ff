/*
 * Queues pointer and key events on an engine's InputSystem, then ticks the engine and reads the
 * result through the static Input calls. A queued event shows only after the next Tick. Down and
 * up readings last for one frame, while the held state carries over. Each test builds its own
 * Engine and ticks it by hand, so the frame lengths also fix how far an axis ramps.
 */
#include "engine/input/Input.hpp"

#include <gtest/gtest.h>

#include "engine/runtime/Engine.hpp"

using namespace eng;

TEST(Input, PointerPressHoldReleaseAcrossFrames) {
  Engine e;
  auto& in = e.System<InputSystem>();
  in.QueuePointerDown(10, 20);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::mousePosition(), (Vector3{10, 20, 0}));
  in.QueuePointerMove(30, 40);
  e.Tick(0.016f);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (Vector3{30, 40, 0}));
  // The press position stays where the pointer went down and does not follow the move.
  EXPECT_EQ(in.pointerPressPosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(Input::touchCount(), 1);
  in.QueuePointerUp(31, 41);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  e.Tick(0.016f);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Input, DownAndUpInOneFrameAndTaps) {
  Engine e;
  auto& in = e.System<InputSystem>();
  // A down and an up queued together both show in one frame, and the button is not held after it.
  in.QueuePointerDown(1, 1);
  in.QueuePointerUp(1, 1);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));

  in.QueuePointerTap(5, 6);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // Unlike the pair above, a tap keeps its release for the next tick.
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  in.QueuePointerTap(7, 8);  // the release of the first tap comes first
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(in.pointerPressPosition(), (Vector3{7, 8, 0}));
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST(Input, KeysByNameAxesAndButtons) {
  Engine e;
  auto& in = e.System<InputSystem>();
  EXPECT_FALSE(Input::GetKeyDown("a"));  // no frame yet
  in.QueueKeyDown("A");
  in.QueueKeyDown("a");  // repeat while held: not a second press
  in.QueueKeyPress("space");
  e.Tick(0.1f);
  EXPECT_TRUE(Input::GetKeyDown("a"));
  EXPECT_TRUE(Input::GetKey("A"));
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5);
  e.Tick(0.1f);
  EXPECT_FALSE(Input::GetKeyDown("a"));
  EXPECT_TRUE(Input::GetKey("a"));
  EXPECT_TRUE(Input::GetKeyUp("space"));
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  // The axis stands at -0.6 after two ticks of 0.3. Without the jump to 0 the reversal would give
  // -0.3 below instead of 0.3.
  in.QueueKeyUp("a");
  in.QueueKeyDown("d");
  e.Tick(0.1f);
  EXPECT_TRUE(Input::GetKeyUp("a"));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5);  // reversing goes through zero
  in.QueueKeyUp("w");                                     // never down: nothing
  e.Tick(0.1f);
  EXPECT_FALSE(Input::GetKeyUp("w"));
  in.QueuePointerDown(0, 0);
  e.Tick(0.1f);
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
}
