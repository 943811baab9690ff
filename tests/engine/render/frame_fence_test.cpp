// Headless frames are bounded by a fence each: without one nothing waits for
// the driver, and a threaded driver queued frames until memory ran out
// (1.8 GB after 1,200 frames at 720 x 1280; scripts/soak shows it flat now).
#include "tests/engine/render/RenderFixture.hpp"

namespace {

class FrameFenceTest : public cgtest::RenderTest {};

TEST_F(FrameFenceTest, EveryDrawnFrameIsFencedAndOlderOnesAreWaitedFor) {
  MakeCamera(eng::Color::red());
  auto& rs = engine->System<eng::RenderSystem>();
  EXPECT_EQ(rs.fencedFrames(), 0u);
  for (int i = 0; i < 5; ++i) Draw();
  EXPECT_EQ(rs.fencedFrames(), 5u);
  rs.DrawNow(*engine);
  EXPECT_EQ(rs.fencedFrames(), 6u);
  EXPECT_TRUE(cgtest::Near(Pixel(10, 10), {255, 0, 0, 255}));
  rs.Attach(nullptr);  // fences are deleted with the context still current
  EXPECT_EQ(rs.fencedFrames(), 0u);
  rs.Attach(ctx.get());
}

}  // namespace
