#include "ColoringFixture.hpp"
#include "coloring/PinchZoom.hpp"

using namespace coloring_test;
using P = eng::TouchPhase;

namespace {
struct Pinch : ColoringFixture {
  PinchZoom* zoom = nullptr;
  void Start(int w = 720, int h = 1280) {
    eng::Screen::SetSize(w, h);
    Load();  // orthographic size 5, border 20 x 20 about the origin
    zoom = Cam()->gameObject().AddComponent<PinchZoom>();
    zoom->minSize = 3, zoom->maxSize = 8;
    Run(0.1f);
  }
  eng::Camera& Lens() { return *eng::Camera::main(); }
  // Two fingers about (cx, cy), `from` pixels apart across, then `to` apart.
  void Spread(float cx, float cy, float from, float to) {
    input().QueueTouch(0, P::Began, cx - from / 2, cy);
    input().QueueTouch(1, P::Began, cx + from / 2, cy);
    e.Tick(kDt);
    input().QueueTouch(0, P::Moved, cx - to / 2, cy);
    input().QueueTouch(1, P::Moved, cx + to / 2, cy);
    e.Tick(kDt);
  }
  void Lift() {
    input().QueueTouch(0, P::Ended, 0, 0);
    input().QueueTouch(1, P::Ended, 0, 0);
    e.Tick(kDt);
  }
};
}  // namespace

TEST_F(Pinch, ZoomsBetweenItsLimitsAboutThePointBetweenTheFingers) {
  struct Case {
    const char* what;
    float from, to, size;
  };
  const Case cases[] = {{"spreading zooms in", 200, 250, 4},
                        {"spreading far stops at minSize", 200, 800, 3},
                        {"pinching zooms out", 300, 200, 7.5f},
                        {"pinching far stops at maxSize", 400, 100, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    // Left of the centre: the world point under the fingers stays put while the first finger moves.
    const eng::Vector3 under = Lens().ScreenToWorldPoint({200, 640, 0});
    Spread(200, 640, c.from, c.to);
    EXPECT_NEAR(Lens().orthographicSize, c.size, 1e-4);
    EXPECT_TRUE(zoom->pinching());
    EXPECT_FALSE(Cam()->dragging());
    const eng::Vector3 now = Lens().ScreenToWorldPoint({200, 640, 0});
    EXPECT_NEAR(now.x, under.x, 1e-3);
    EXPECT_NEAR(now.y, under.y, 1e-3);
    Lift();
    EXPECT_FALSE(zoom->pinching());
    EXPECT_NEAR(Lens().orthographicSize, c.size, 1e-4);
  }
}

TEST_F(Pinch, KeepsTheViewInsideTheBorder) {
  Start();
  Cam()->transform().setPosition({6, 4, -10});
  Spread(360, 640, 400, 100);  // out to size 8: half view 4.5 x 8 inside +-10
  EXPECT_NEAR(Lens().orthographicSize, 8, 1e-4);
  EXPECT_NEAR(Cam()->transform().position().x, 10 - 8 * 0.5625f, 1e-3);
  EXPECT_NEAR(Cam()->transform().position().y, 2, 1e-3);
  EXPECT_EQ(Cam()->transform().position().z, -10);
}

TEST_F(Pinch, ALandscapeViewNeverGrowsPastTheBorder) {
  Start(1280, 720);  // 20 units wide fit a half height of 5.625
  EXPECT_NEAR(Lens().orthographicSize, 5, 1e-4);
  Spread(640, 360, 400, 100);
  EXPECT_NEAR(Lens().orthographicSize, 5.625f, 1e-4);
  EXPECT_NEAR(Cam()->transform().position().x, 0, 1e-3);
}

TEST_F(Pinch, DoesNothingWhileTheEndingRuns) {
  Start();
  input().QueueKeyPress("w");  // the win move: out to size 27 over 2 s
  Run(2.2f);
  ASSERT_TRUE(Cam()->endingRuns());
  ASSERT_NEAR(Lens().orthographicSize, 27, 1e-3);
  Spread(360, 640, 200, 400);
  EXPECT_NEAR(Lens().orthographicSize, 27, 1e-3);  // neither pinched nor fitted to the border
  EXPECT_FALSE(zoom->pinching());
}
