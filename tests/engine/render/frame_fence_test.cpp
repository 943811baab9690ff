// Headless frames are bounded by a fence each: without one nothing waits for
// the driver, and a threaded driver queued frames until memory ran out
// (1.8 GB after 1,200 frames at 720 x 1280; scripts/soak shows it flat now).
#include <unistd.h>

#include <filesystem>

#include "engine/render/ImageDecode.hpp"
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

namespace {

class TextureMemoryTest : public cgtest::RenderTest {};

// Decoded pixels of file textures were kept beside their GPU copies for good.
TEST_F(TextureMemoryTest, FileTexturesGiveTheirPixelsUpOnceUploadedAndGetThemBack) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("cg_texmem_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const unsigned char px[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  ASSERT_TRUE(eng::WritePng((dir / "t.png").string(), 2, 2, std::vector<uint8_t>(px, px + 16)));
  engine->assets().setRoot(dir.string());
  auto* tex = engine->assets().Load<eng::Texture>("t.png");
  ASSERT_TRUE(tex);
  const std::size_t held = eng::ImageBytesInUse();
  MakeCamera(eng::Color::black());
  AddSprite("S", MakeSprite(tex, 1), {0, 0, 0}, "Default", 0);
  Draw();
  EXPECT_TRUE(tex->pixelsReleased());
  EXPECT_EQ(eng::ImageBytesInUse(), held - 16);
  EXPECT_EQ(tex->GetPixel(1, 0), (eng::Color{0, 1, 0, 1}));  // decoded again from the file
  EXPECT_FALSE(tex->pixelsReleased());
  // A texture changed in code keeps its pixels.
  auto* made = engine->assets().Add(std::make_unique<eng::Texture>(2, 2, eng::Color::red()));
  AddSprite("M", MakeSprite(made, 1), {1, 0, 0}, "Default", 0);
  Draw();
  EXPECT_FALSE(made->pixelsReleased());
  EXPECT_EQ(made->GetPixel(0, 0), eng::Color::red());
  fs::remove_all(dir);
}

}  // namespace
