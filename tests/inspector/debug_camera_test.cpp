// The debug camera moves the view, never the game's camera: the renderer is
// handed the inspector's own camera while it is on and the game's again when
// it is off; its buttons and wheel are the inspector's, the rest the game's.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/inspector/Inspector.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {

struct DebugView : ::testing::Test {
  Engine e;
  inspector::InspectorSystem* insp = nullptr;
  Camera* game = nullptr;
  void Make(bool orthographic) {
    Screen::SetSize(400, 300);
    SceneObject* o = e.CreateObject("Main Camera");
    o->setTag("MainCamera");
    o->transform().setPosition({1, 2, -10});
    game = o->AddComponent<Camera>();
    game->orthographic = orthographic;
    insp = &e.System<inspector::InspectorSystem>();
    e.Tick(0.02f);
  }
  InputSystem& in() { return e.System<InputSystem>(); }
  void Frame() { e.Tick(0.02f); }
  void Key(const char* k) {
    in().QueueKeyPress(k);
    Frame();
    Frame();
  }
  Camera* drawn() { return e.System<RenderRegistry>().viewOverride(); }
  Vector3 view() { return insp->debugCamera().camera().transform().position(); }
  void RightDrag(Vector2 from, Vector2 by, int button = 1) {
    in().QueueMouseButton(button, true, from.x, from.y);
    Frame();
    in().QueuePointerMove(from.x + by.x, from.y + by.y);
    Frame();
    in().QueueMouseButton(button, false, from.x + by.x, from.y + by.y);
    Frame();
  }
  void ExpectGameCameraUntouched() {
    EXPECT_EQ(game->transform().position(), (Vector3{1, 2, -10}));
    EXPECT_EQ(game->transform().rotation(), Quaternion::identity());
    EXPECT_FLOAT_EQ(game->orthographicSize, 5);
    EXPECT_EQ(Camera::main(), game);
  }
};

TEST_F(DebugView, TwoDPansWithTheHandAndZoomsAtTheMouse) {
  Make(true);
  ASSERT_EQ(drawn(), nullptr);
  Key("f2");
  ASSERT_TRUE(insp->debugCameraOn());
  ASSERT_EQ(drawn(), &insp->debugCamera().camera());
  EXPECT_EQ(view(), game->transform().position()) << "it starts at the game's view";
  // 300 pixels high sees 10 units: a drag of 60 pixels right moves the view 2 units left.
  RightDrag({200, 150}, {60, 0});
  EXPECT_NEAR(view().x, 1 - 2, 1e-4);
  EXPECT_NEAR(view().y, 2, 1e-4);
  RightDrag({200, 150}, {0, 30}, 2);  // the middle button pans too
  EXPECT_NEAR(view().y, 2 - 1, 1e-4);
  // A notch away zooms in, keeping the world point under the mouse in place.
  Camera& cam = insp->debugCamera().camera();
  const Vector3 under = cam.ScreenToWorldPoint({300, 200, 0});
  in().QueuePointerMove(300, 200);
  in().QueueScroll(0, 2);
  Frame();
  EXPECT_NEAR(cam.orthographicSize, 5 * 0.81f, 1e-4);
  const Vector3 still = cam.ScreenToWorldPoint({300, 200, 0});
  EXPECT_NEAR(still.x, under.x, 1e-3);
  EXPECT_NEAR(still.y, under.y, 1e-3);
  ExpectGameCameraUntouched();
  Key("f2");
  EXPECT_FALSE(insp->debugCameraOn());
  EXPECT_EQ(drawn(), nullptr) << "off: the renderer draws the game's cameras again";
}

TEST_F(DebugView, ThreeDLooksWithTheRightButtonAndFliesWithTheKeys) {
  Make(false);
  Key("f2");
  in().QueueMouseButton(1, true, 200, 150);
  Frame();
  in().QueuePointerMove(250, 150);  // 50 pixels: 10 degrees to the right
  Frame();
  const Vector3 forward = insp->debugCamera().camera().transform().forward();
  EXPECT_NEAR(forward.x, std::sin(10 * math::Deg2Rad), 1e-3);
  in().QueueKeyDown("w");
  for (int i = 0; i < 50; ++i) Frame();  // a second at the default speed
  in().QueueKeyUp("w");
  in().QueueMouseButton(1, false, 250, 150);
  Frame();
  const Vector3 flown = view() - Vector3{1, 2, -10};
  EXPECT_NEAR(flown.magnitude(), insp->debugCamera().speed() * 1.0f, 0.25f);
  EXPECT_GT(flown.z, 0);
  // The wheel alone dollies along the view.
  const Vector3 before = view();
  in().QueueScroll(0, 1);
  Frame();
  EXPECT_GT((view() - before).magnitude(), 0.5f);
  ExpectGameCameraUntouched();
}

TEST_F(DebugView, ItsButtonsAndWheelNeverReachTheGame) {
  Make(true);
  // Off and closed: the right button and the wheel are the game's.
  in().QueueMouseButton(1, true, 200, 150);
  in().QueueScroll(0, 1);
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::mouseScrollDelta().y, 1);
  in().QueueMouseButton(1, false, 200, 150);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  // On: none of them, the primary pointer still is.
  Key("f2");
  in().QueueMouseButton(1, true, 200, 150);
  in().QueueMouseButton(2, true, 200, 150);
  in().QueueScroll(0, 1);
  in().QueuePointerDown(100, 100);
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(1) || Input::GetMouseButtonDown(1) || Input::GetMouseButton(2));
  EXPECT_EQ(Input::mouseScrollDelta().y, 0);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(in().raw().buttons[0].held) << "the inspector reads it";
}

}  // namespace
