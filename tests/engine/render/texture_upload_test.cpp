// Texture uploads: a baked texture reaches the GPU texel for texel as its PNG
// would, every mip level, and a damaged block falls back to the PNG; changed
// pixels and sizes are uploaded again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/gl/Gl.hpp"
#include "engine/gl/GlTextures.hpp"
#include "engine/render/BakedTexture.hpp"
#include "engine/render/TexturePrep.hpp"
#include "tests/engine/render/RenderFixture.hpp"
#include "tests/engine/render_model/BakedFixture.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder pair: assets/p.png, and baked/p.png.gputex made from that same
// PNG. The tests then change one of the two and look at what reaches the GPU through
// GlTextures::Get.
class TextureUpload : public cgtest::RenderTest {
 protected:
  void SetUp() override {
    cgtest::RenderTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's folders.
    root = fs::temp_directory_path() / ("cg_baked_gl_" + std::to_string(::getpid()));
    fs::create_directories(root / "assets");
    fs::create_directories(root / "baked");
    png = cgtest::PatternPng();
    Write(root / "assets/p.png", png);
    // Bake takes the PNG's bytes besides its pixels, so that a later load can tell whether the
    // baked file belongs to the PNG beside it.
    Write(root / "baked/p.png.gputex", BakedTexture::Bake(DecodeImage(png, "p.png"), png));
    SetBakedTextureFolder((root / "assets").string(), (root / "baked").string());
  }
  void TearDown() override {
    // The folder setting outlives the fixture, so it is cleared before the files it points to are
    // removed.
    SetBakedTextureFolder({}, {});
    fs::remove_all(root);
    cgtest::RenderTest::TearDown();
  }
  static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Png() const { return fs::canonical(root / "assets/p.png").string(); }
  // Every level of a texture, read back.
  static std::vector<std::vector<uint8_t>> Levels(unsigned id, int w, int h, int levels) {
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows must come without padding, as the buffers hold exactly w * h * 4 bytes. At an alignment
    // of 8, a row of 301 texels (1204 bytes) would take 1208 and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::vector<uint8_t>> out;
    for (int l = 0; l < levels; ++l) {
      out.emplace_back(static_cast<size_t>(MipSide(w, l)) * static_cast<size_t>(MipSide(h, l)) * 4);
      glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, out.back().data());
    }
    return out;
  }

  fs::path root;
  std::string png;
};

}  // namespace

TEST_F(TextureUpload, EveryLevelMatchesThePngUpload) {
  gl::GlTextures textures;
  auto fromPng = Texture::FromPng(png, "p.png", Png());
  auto fromBaked = Texture::LoadFromFile(Png());
  // Checked before the first Get, because the upload uses the baked bytes up.
  ASSERT_TRUE(fromBaked->baked());
  // The longer side decides: 901 reaches 1 after nine halvings, which makes 10 levels with level
  // 0.
  const int levels = MipLevelCount(301, 901);
  const auto want = Levels(textures.Get(*fromPng), 301, 901, levels);
  const auto got = Levels(textures.Get(*fromBaked), 301, 901, levels);
  for (int l = 0; l < levels; ++l) EXPECT_TRUE(got[static_cast<size_t>(l)] == want[static_cast<size_t>(l)]) << "level " << l;
  EXPECT_FALSE(fromBaked->baked());  // used up; its bytes are freed
  EXPECT_TRUE(fromBaked->pixelsReleased());
  // Point filtering takes level 0 alone, from the baked file too.
  auto point = Texture::LoadFromFile(Png());
  // Set before Get, since the upload happens there and the filter decides which levels it sends.
  point->filterMode = FilterMode::Point;
  EXPECT_TRUE(Levels(textures.Get(*point), 301, 901, 1)[0] == want[0]);
}

TEST_F(TextureUpload, ADamagedBlockFallsBackToThePng) {
  std::string baked = BakedTexture::Bake(DecodeImage(png, "p.png"), png);
  auto parsed = BakedTexture::Parse(baked, "x");
  const auto& last = parsed->blocks().back();  // the 1 x 1 level: the rest is already uploaded
  // Only the block's contents are overwritten. The header and block table stay valid, so the file
  // still loads as baked and the damage shows when the upload decodes this block.
  std::memset(baked.data() + last.offset, 0xFF, last.size);
  Write(root / "baked/p.png.gputex", baked);
  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel l, std::string_view m) {
    if (l == LogLevel::Error) errors.emplace_back(m);
  });
  gl::GlTextures textures;
  auto fromPng = Texture::FromPng(png, "p.png", Png());
  auto damaged = Texture::LoadFromFile(Png());
  ASSERT_TRUE(damaged->baked());
  const int levels = MipLevelCount(301, 901);
  const auto got = Levels(textures.Get(*damaged), 301, 901, levels);
  const auto want = Levels(textures.Get(*fromPng), 301, 901, levels);
  Log::RemoveSink(sink);
  for (int l = 0; l < levels; ++l) EXPECT_TRUE(got[static_cast<size_t>(l)] == want[static_cast<size_t>(l)]) << "level " << l;
  // One error for the whole texture, however many levels were uploaded before the bad block.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("p.png.gputex: a block is damaged; decoding the PNG instead"), std::string::npos) << errors[0];
}

TEST_F(TextureUpload, ChangedPixelsAndSizesReachTheGpu) {
  gl::GlTextures textures;
  Texture t(8, 8, Color::red());
  // Every call goes through Get, so a pending change is uploaded before the level is read back.
  auto level = [&](int w, int h, int l) { return Levels(textures.Get(t), w, h, l + 1)[static_cast<size_t>(l)]; };
  EXPECT_EQ(level(8, 8, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
  // Same size: the storage is written again, every level.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) t.SetPixel(x, y, Color::blue());
  t.Apply();
  EXPECT_EQ(level(8, 8, 3), (std::vector<uint8_t>{0, 0, 255, 255}));
  // A new size gets new storage.
  t.SetPixels(4, 2, std::vector<uint8_t>(4 * 2 * 4, 128));
  // Colours are stored multiplied by alpha: 128 * 128 / 255 is about 64, while alpha stays 128.
  // Level 2 of 4 x 2 is a single texel.
  EXPECT_EQ(level(4, 2, 2), (std::vector<uint8_t>{64, 64, 64, 128}));
  // One upload each for red, blue and the new size.
  EXPECT_EQ(textures.uploadsSinceStart(), 3);
}

TEST_F(TextureUpload, AReloadedFileIsUploadedAgainAndGivesItsPixelsUp) {
  gl::GlTextures textures;
  auto t = Texture::LoadFromFile(Png());  // the baked form, first upload
  ASSERT_TRUE(t->baked());
  const auto first = Levels(textures.Get(*t), 301, 901, 1)[0];
  // The baked file no longer matches the new PNG, so it is decoded.
  const std::vector<uint8_t> white(static_cast<size_t>(301) * 901 * 4, 255);
  ASSERT_TRUE(stbi_write_png(Png().c_str(), 301, 901, 4, white.data(), 301 * 4));
  // The content moves into the existing texture object, so GlTextures meets the same texture with
  // changed pixels.
  t->TakeContentOf(std::move(*Texture::LoadFromFile(Png())));
  const auto again = Levels(textures.Get(*t), 301, 901, 1)[0];
  EXPECT_NE(again, first);
  EXPECT_TRUE(std::all_of(again.begin(), again.end(), [](uint8_t v) { return v == 255; }));
  EXPECT_TRUE(t->pixelsReleased()) << "the file's own pixels again: freed once uploaded";
  EXPECT_EQ(textures.uploadsSinceStart(), 2);
}
