#include "engine/platform/RenderScale.hpp"

#include <gtest/gtest.h>

namespace {

using eng::RenderScale;

// Feeds `n` frames of `ms` each; whether the scale changed on any of them.
bool Frames(RenderScale& r, int n, double ms) {
  bool changed = false;
  for (int i = 0; i < n; ++i) changed |= r.Frame(ms);
  return changed;
}

TEST(RenderScale, StartsAtTheDeviceRatioUnderThePixelCap) {
  struct Case {
    double w, h, ratio, want;
  };
  // 2.2 MP cap: a 390x844 phone fits 2.5x, a small one its whole 3x; a
  // desktop at 1x and a zoomed-out page below 1x keep their ratio; one CSS
  // pixel per pixel beats the cap (a huge screen).
  const Case cases[] = {{390, 844, 3, 2.5}, {320, 568, 3, 3}, {1920, 1080, 1, 1}, {1920, 1080, 0.8, 0.8},
                        {1280, 720, 2.625, 1.5}, {4000, 4000, 2, 1}};
  for (const Case& c : cases) {
    RenderScale r;
    r.SetScreen(c.w, c.h, c.ratio);
    EXPECT_DOUBLE_EQ(r.scale(), c.want) << c.w << "x" << c.h << " at " << c.ratio;
    if (c.want > 1) {
      EXPECT_LE(r.scale() * r.scale() * c.w * c.h, 2.2e6 + 1e-6) << c.w << "x" << c.h;
    }
  }
}

TEST(RenderScale, SlowFramesStepDownAsFarAsThePixelsSuggestButNotBelowOneCssPixel) {
  struct Case {
    double ms, want;  // frames of `ms` at 2.5x
  };
  // 22.5 ms is the aim (90 % of 25): 26 ms is one step, 40 ms about 1.9x,
  // 100 ms would be 1.19x, 400 ms far below 1x.
  const Case cases[] = {{26, 2.25}, {40, 1.75}, {100, 1}, {400, 1}};
  for (const Case& c : cases) {
    RenderScale r;
    r.SetScreen(390, 844, 3);
    EXPECT_TRUE(Frames(r, 30, c.ms)) << c.ms;
    EXPECT_DOUBLE_EQ(r.scale(), c.want) << c.ms;
    if (c.want == 1) {
      EXPECT_FALSE(Frames(r, 100, 1000)) << "nothing below 1x";
    }
  }
}

TEST(RenderScale, RoomStepsBackUpButNotStraightIntoAScaleThatRanLong) {
  RenderScale::Config c;
  c.retryAfterFrames = 300;
  RenderScale r(c);
  r.SetScreen(390, 844, 3);
  ASSERT_TRUE(Frames(r, 40, 26));  // 2.5 ran long
  EXPECT_DOUBLE_EQ(r.scale(), 2.25);
  // Fast frames: 2.25 has room, yet 2.5 just ran long, so it stays for now.
  EXPECT_FALSE(Frames(r, 200, 10));
  EXPECT_DOUBLE_EQ(r.scale(), 2.25);
  // Later the slow scale is tried again, and never past the cap.
  Frames(r, 400, 10);
  EXPECT_DOUBLE_EQ(r.scale(), 2.5);
  Frames(r, 400, 10);
  EXPECT_DOUBLE_EQ(r.scale(), 2.5);
  // Frames between the thresholds leave the scale alone.
  EXPECT_FALSE(Frames(r, 400, 22));
}

TEST(RenderScale, APinnedScaleHoldsWhateverTheFramesAndAScreenChangeRestarts) {
  RenderScale r;
  r.SetScreen(390, 844, 3);
  r.Pin(3);  // past the cap: a pin is for pixel checks at the device's density
  EXPECT_DOUBLE_EQ(r.scale(), 3);
  EXPECT_FALSE(Frames(r, 400, 200));
  r.Pin(7);
  EXPECT_DOUBLE_EQ(r.scale(), 3);  // no more than the device has
  r.Pin(0.2);
  EXPECT_DOUBLE_EQ(r.scale(), 1);
  r.Pin(0);
  EXPECT_DOUBLE_EQ(r.scale(), 2.5);
  Frames(r, 40, 100);
  r.SetScreen(844, 390, 3);  // turned: a fresh start
  EXPECT_DOUBLE_EQ(r.scale(), 2.5);
}

}  // namespace
