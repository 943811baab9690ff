// Headless frames are bounded by a fence each: without one nothing waits for
// the driver, and a threaded driver queued frames until memory ran out
// (1.8 GB after 1,200 frames at 720 x 1280; scripts/soak shows it flat now).
#include <unistd.h>

#include <array>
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

// A file texture's pixels are premultiplied and turned over in place (an odd
// number of rows keeps a middle one): it must draw exactly like the same
// pixels made in code, which go through the copying path.
TEST_F(TextureMemoryTest, HandedOverPixelsDrawLikeCopiedOnes) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("cg_texrows_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const int w = 2, h = 3;
  const std::vector<uint8_t> px = {255, 0,   0,   255, 200, 40,  0,   128,  // top row
                                   0,   255, 0,   255, 10,  90,  250, 60,   // middle
                                   0,   0,   255, 255, 255, 255, 255, 200};
  ASSERT_TRUE(eng::WritePng((dir / "rows.png").string(), w, h, px));
  engine->assets().setRoot(dir.string());
  auto* file = engine->assets().Load<eng::Texture>("rows.png");
  ASSERT_TRUE(file);
  auto* made = engine->assets().Add(std::make_unique<eng::Texture>(w, h));
  made->SetPixels(w, h, px);
  for (eng::Texture* t : {file, made}) t->filterMode = eng::FilterMode::Point;
  MakeCamera(eng::Color::black());
  AddSprite("F", MakeSprite(file, 2), {-2, 0, 0});
  AddSprite("M", MakeSprite(made, 2), {2, 0, 0});
  Draw();
  ASSERT_TRUE(file->pixelsReleased());
  auto key = [](cgtest::Rgba c) { return std::array<int, 4>{c.r, c.g, c.b, c.a}; };
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {  // texel centres: 1 unit each, the sprite centred on its position
      const float wx = -0.5f + static_cast<float>(col), wy = 1.0f - static_cast<float>(row);
      EXPECT_EQ(key(Pixel(PX(-2 + wx), PY(wy))), key(Pixel(PX(2 + wx), PY(wy)))) << "row " << row << " column " << col;
    }
  EXPECT_NE(key(Pixel(PX(-2.5f), PY(1))), key(Pixel(PX(-2.5f), PY(-1))));  // the rows differ on screen
  fs::remove_all(dir);
}

}  // namespace
