#include "ColoringFixture.hpp"

using namespace coloring_test;

namespace {
// At 720 x 1280 with orthographic size 5: half view 2.8125 x 5, 128 pixels per unit.
constexpr float kHalfW = 5 * 720.0f / 1280.0f;
}  // namespace

TEST_F(ColoringFixture, PanningStaysInsideTheBorder) {
  struct Case {
    const char* what;
    float borderW, borderH;
    float moveX, moveY;    // pointer movement in pixels in the frame after the press
    float pressX, pressY;  // camera after the press frame (which pans at once)
    float x, y;            // camera after the move frame
  };
  // A border narrower than the view has its lower limit above the upper one.
  const float lo = kHalfW - 2, hi = 2 - kHalfW;
  const Case cases[] = {
      {"inside the border the point under the finger stays put", 20, 20, -128, 64, 0, 0, 1, -0.5f},
      {"left of the lower x limit", 20, 20, 1280, 0, 0, 0, -10 + kHalfW, 0},
      {"above the upper y limit", 20, 20, 0, -1280, 0, 0, 0, 5},
      {"narrow border: below the lower limit, then not below it", 4, 20, 0, 0, lo, 0, hi, 0},
      {"narrow border: below the lower limit twice", 4, 20, 256, 0, lo, 0, lo, 0},
      {"low border: y pinned the same way", 20, 6, 0, 0, 0, 2, 0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({.borderWidth = c.borderW, .borderHeight = c.borderH});
    Run(0.1f);
    eng::Transform& t = Cam()->transform();
    input().QueuePointerDown(360, 640);
    e.Tick(kDt);
    EXPECT_NEAR(t.position().x, c.pressX, 1e-4);
    EXPECT_NEAR(t.position().y, c.pressY, 1e-4);
    input().QueuePointerMove(360 + c.moveX, 640 + c.moveY);
    e.Tick(kDt);
    EXPECT_NEAR(t.position().x, c.x, 1e-4);
    EXPECT_NEAR(t.position().y, c.y, 1e-4);
    EXPECT_EQ(t.position().z, -10);
    input().QueuePointerUp(360 + c.moveX, 640 + c.moveY);
    e.Tick(kDt);
    EXPECT_FALSE(Cam()->dragging());
  }
}

TEST_F(ColoringFixture, DownAndUpInOneFrameDoesNotPan) {
  Load();
  Run(0.1f);
  eng::Transform& t = Cam()->transform();
  t.setPosition({50, 0, -10});  // outside the border: any pan step would clamp it
  input().QueuePointerDown(360, 640);
  input().QueuePointerUp(360, 640);
  e.Tick(kDt);
  EXPECT_FALSE(Cam()->dragging());
  EXPECT_EQ(t.position().x, 50);
  input().QueuePointerDown(360, 640);
  e.Tick(kDt);
  EXPECT_TRUE(Cam()->dragging());
  EXPECT_NEAR(t.position().x, 10 - kHalfW, 1e-4);
}

TEST_F(ColoringFixture, KeyARevealsEachTriggerOnceAndThenSkipsTheFrame) {
  Load();
  Run(0.1f);
  for (int n = 0; n < 4; ++n) {
    input().QueueKeyPress("a");
    e.Tick(kDt);
    EXPECT_TRUE(MaskOf(n).activeSelf());
    EXPECT_EQ(Cam()->currentTriggerIndex(), n + 1);
    e.Tick(kDt);
  }
  Run(1.5f);
  eng::Transform& t = Cam()->transform();
  t.setPosition({50, 0, -10});
  input().QueueKeyPress("a");
  input().QueueKeyPress("w");
  input().QueuePointerDown(360, 640);
  e.Tick(kDt);
  EXPECT_EQ(t.position().x, 50);  // no pan in that frame
  EXPECT_FALSE(Cam()->dragging());
  EXPECT_EQ(MaskOf(0).transform().localScale(), (eng::Vector3{3, 3, 3}));  // not revealed again
  Run(3);
  EXPECT_EQ(eng::Camera::main()->orthographicSize, 5);  // and no win move
  EXPECT_EQ(t.position().x, 50);
  input().QueueKeyPress("w");
  Run(2.1f);
  EXPECT_EQ(eng::Camera::main()->orthographicSize, 27);
  EXPECT_EQ(t.position(), (eng::Vector3{0, 0, -10}));
}
