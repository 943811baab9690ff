/*
 * Feeds queued pointer, touch and key events to the input system and checks what Input reports
 * frame by frame. Each test makes its own engine, queues events on its InputSystem and calls
 * Tick(), which applies them; Input's static calls then show that frame's state. Press and release
 * flags hold for one frame, while held state lasts until the release. The touch tests also follow
 * which finger or mouse press holds the primary pointer, since that one alone drives the mouse
 * calls.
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
  // The press position stays where the button went down, while mousePosition follows the moves.
  EXPECT_EQ(in.pointerPressPosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(Input::touchCount(), 1);
  in.QueuePointerUp(31, 41);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // A tick with nothing queued: the release flag lasts one frame, and the ended touch leaves the
  // list with it.
  e.Tick(0.016f);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Input, DownAndUpInOneFrameAndTaps) {
  Engine e;
  auto& in = e.System<InputSystem>();
  in.QueuePointerDown(1, 1);
  in.QueuePointerUp(1, 1);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));

  // A tap presses in one tick and releases in the next, unlike the down and up above, which both
  // land in one.
  in.QueuePointerTap(5, 6);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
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
  // Pressed in the next tick and released in the one after it, as GetKeyUp shows below.
  in.QueueKeyPress("space");
  e.Tick(0.1f);
  EXPECT_TRUE(Input::GetKeyDown("a"));
  EXPECT_TRUE(Input::GetKey("A"));
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1);
  // The smoothed axis moves by 3 per second towards the raw value: 0.1 s gives 0.3.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5);
  e.Tick(0.1f);
  EXPECT_FALSE(Input::GetKeyDown("a"));
  EXPECT_TRUE(Input::GetKey("a"));
  EXPECT_TRUE(Input::GetKeyUp("space"));
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  in.QueueKeyUp("a");
  in.QueueKeyDown("d");
  e.Tick(0.1f);
  EXPECT_TRUE(Input::GetKeyUp("a"));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  // At that rate two frames held left have brought the axis to -0.6; it drops to zero before going
  // right, or it would read -0.3 here.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5);  // reversing goes through zero
  in.QueueKeyUp("w");                                     // never down: nothing
  e.Tick(0.1f);
  EXPECT_FALSE(Input::GetKeyUp("w"));
  in.QueuePointerDown(0, 0);
  e.Tick(0.1f);
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
}

namespace {
// The delta is the movement over the whole frame, however many events made it up.
void ExpectTouch(const Touch& t, int id, TouchPhase phase, Vector2 at, Vector2 delta) {
  EXPECT_EQ(t.fingerId, id);
  EXPECT_EQ(t.phase, phase);
  EXPECT_EQ(t.position, at);
  EXPECT_EQ(t.deltaPosition, delta);
}
}  // namespace

TEST(Input, EveryFingerIsATouchAndOnlyTheFirstIsThePrimaryPointer) {
  Engine e;
  auto& in = e.System<InputSystem>();
  in.QueueTouch(0, TouchPhase::Began, 10, 10);
  in.QueueTouch(1, TouchPhase::Began, 50, 50);
  e.Tick(0.016f);
  ASSERT_EQ(Input::touchCount(), 2);
  ExpectTouch(Input::GetTouch(0), 0, TouchPhase::Began, {10, 10}, {0, 0});
  ExpectTouch(Input::GetTouch(1), 1, TouchPhase::Began, {50, 50}, {0, 0});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (Vector3{10, 10, 0})) << "the second finger is not the pointer";

  // The second finger moves, twice in one frame; the first stands still.
  in.QueueTouch(1, TouchPhase::Moved, 55, 50);
  in.QueueTouch(1, TouchPhase::Moved, 60, 45);
  e.Tick(0.016f);
  ExpectTouch(Input::GetTouch(0), 0, TouchPhase::Stationary, {10, 10}, {0, 0});
  // The delta adds up both moves, from (50, 50) to (60, 45); the last event alone would give (5,
  // -5).
  ExpectTouch(Input::GetTouch(1), 1, TouchPhase::Moved, {60, 45}, {10, -5});
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (Vector3{10, 10, 0}));

  // The first finger lifts while the second stays: the pointer goes up, and
  // the second finger does not become the pointer.
  in.QueueTouch(0, TouchPhase::Ended, 12, 10);
  e.Tick(0.016f);
  // A lifted finger stays in the list for the frame in which it ends, so its Ended phase can be
  // read.
  ASSERT_EQ(Input::touchCount(), 2);
  ExpectTouch(Input::GetTouch(0), 0, TouchPhase::Ended, {12, 10}, {2, 0});
  ExpectTouch(Input::GetTouch(1), 1, TouchPhase::Stationary, {60, 45}, {0, 0});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  in.QueueTouch(1, TouchPhase::Moved, 70, 45);
  e.Tick(0.016f);
  ASSERT_EQ(Input::touchCount(), 1);
  ExpectTouch(Input::GetTouch(0), 1, TouchPhase::Moved, {70, 45}, {10, 0});
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Finger 1 moved, but the pointer stays where finger 0 left it.
  EXPECT_EQ(Input::mousePosition(), (Vector3{12, 10, 0}));

  // A new finger while the second is down is the pointer again, under the lifted id 0.
  in.QueueTouch(0, TouchPhase::Began, 200, 300);
  in.QueueTouch(1, TouchPhase::Canceled, 70, 45);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(in.pointerPressPosition(), (Vector3{200, 300, 0}));
  ASSERT_EQ(Input::touchCount(), 2);
  // Finger 1 is older than the new press, so it comes first although its event was queued second.
  // A touch's index and its fingerId are therefore separate things.
  ExpectTouch(Input::GetTouch(0), 1, TouchPhase::Canceled, {70, 45}, {0, 0});
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0) << "touches are listed in the order they came down";
  e.Tick(0.016f);
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(5).fingerId, -1) << "out of range reads as an empty touch";
}

TEST(Input, TheMouseIsTouchMinusOneWhilePressedAndFingerTapsLiftNextFrame) {
  Engine e;
  auto& in = e.System<InputSystem>();
  in.QueuePointerMove(5, 5);  // hovering is no touch
  e.Tick(0.016f);
  EXPECT_EQ(Input::touchCount(), 0);
  in.QueuePointerDown(10, 10);
  in.QueueTouch(3, TouchPhase::Began, 40, 40);  // the mouse holds the pointer
  e.Tick(0.016f);
  ASSERT_EQ(Input::touchCount(), 2);
  ExpectTouch(Input::GetTouch(0), -1, TouchPhase::Began, {10, 10}, {0, 0});
  EXPECT_EQ(Input::GetTouch(1).fingerId, 3);
  in.QueuePointerMove(14, 13);
  e.Tick(0.016f);
  ExpectTouch(Input::GetTouch(0), -1, TouchPhase::Moved, {14, 13}, {4, 3});
  in.QueueTouch(3, TouchPhase::Ended, 40, 40);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetMouseButton(0)) << "a finger that never held the pointer does not release it";
  EXPECT_FALSE(Input::GetMouseButtonUp(0));

  // The order of these two calls matters: the tap can take the pointer because the mouse release
  // is applied before it.
  in.QueuePointerUp(14, 13);
  in.QueueTouchTap(2, 100, 100);
  e.Tick(0.016f);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  ExpectTouch(Input::GetTouch(1), 2, TouchPhase::Began, {100, 100}, {0, 0});
  EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the mouse let go first, so the finger took the pointer";
  // Nothing is queued here; the lift comes from the tap itself.
  e.Tick(0.016f);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  e.Tick(0.016f);
  EXPECT_EQ(Input::touchCount(), 0);
}
