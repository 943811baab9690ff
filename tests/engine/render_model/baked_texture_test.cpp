// Baked textures are untrusted files: a damaged or stale one is refused with
// its reason and the PNG is decoded instead.
#include "engine/render/BakedTexture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/ImageDecode.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TexturePrep.hpp"
#include "engine/runtime/Log.hpp"
#include "tests/engine/render_model/BakedFixture.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string Baked(const std::string& png) { return BakedTexture::Bake(DecodeImage(png, "t.png"), png); }
// Writes the low byte first, the byte order of the header and block table: 9 becomes 09 00 00 00.
void Set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// Reads from the highest byte down. The cast to unsigned char matters: a byte such as 0xF0 in a
// signed char would extend its sign over the bits already gathered.
uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

TEST(BakedTexture, DecodesToThePreparedPixelsOfEveryLevel) {
  const std::string png = cgtest::PatternPng();
  DecodedImage img = DecodeImage(png, "t.png");
  auto b = BakedTexture::Parse(Baked(png), "t.gputex");
  ASSERT_EQ(b->width(), 301);
  ASSERT_EQ(b->height(), 901);
  ASSERT_EQ(b->levels(), MipLevelCount(301, 901));
  EXPECT_GT(b->blocks().size(), static_cast<size_t>(b->levels()));  // level 0 takes more than one block
  EXPECT_TRUE(b->Matches(png));
  // A PNG one byte shorter is already another PNG.
  EXPECT_FALSE(b->Matches(png.substr(0, png.size() - 1)));
  // What the upload would make from the PNG, level by level.
  std::vector<uint8_t> want(img.rgba.size()), next, got;
  // From here on want holds the expected pixels of the current level, beginning with the prepared
  // level 0.
  PrepareRows(img.rgba.data(), img.width, img.height, want.data());
  int level = 0, w = img.width, h = img.height;
  std::vector<uint8_t> levelPixels;
  // Blocks come level by level, so the loop gathers decoded rows until the level number changes
  // and then compares the finished level.
  for (const auto& k : b->blocks()) {
    if (static_cast<int>(k.level) != level) {
      ASSERT_EQ(levelPixels, want) << "level " << level;
      next.resize(static_cast<size_t>(MipSide(w, 1)) * static_cast<size_t>(MipSide(h, 1)) * 4);
      // Each level is made from the one before it, not from the PNG. The old sides are still
      // needed here, so w and h shrink only after the swap: 301 x 901 becomes 150 x 450.
      HalveLevel(want.data(), w, h, next.data());
      want.swap(next);
      w = MipSide(w, 1), h = MipSide(h, 1), ++level;
      levelPixels.clear();
    }
    got.resize(b->blockBytes(k));
    ASSERT_TRUE(b->Decode(k, got.data()));
    levelPixels.insert(levelPixels.end(), got.begin(), got.end());
  }
  // The loop compares a level only when the next one starts, so the last is left for the check
  // below. This line also shows that no level was missing at the end.
  EXPECT_EQ(level, b->levels() - 1);
  EXPECT_EQ(levelPixels, want);
}

TEST(BakedTexture, DamagedFilesAreRefusedWithTheirReason) {
  // Small on purpose: the prefix loop below parses once for every byte of the file.
  const std::string good = Baked(cgtest::PatternPng(37, 23));
  const uint32_t count = Get32(good, 36);
  // The table starts at byte 40 with 16 bytes per block: level at +0, first row at +4, row count
  // at +8, compressed size at +12. The compressed data follows the table.
  const size_t table = 40, data = table + 16 * size_t{count};
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* why;
  };
  // Each case breaks one thing in a good file, so the reason found must belong to it. For example,
  // 24 rows is one more than the picture's 23, and a size of 0xFFFFFFF0 would wrap round if added
  // to an offset in 32 bits. Only the last lambda captures: table is a compile-time constant,
  // while data depends on the count read from the file.
  const Case cases[] = {
      {"magic", [](std::string& s) { s[0] = 'X'; }, "not a baked texture file"},
      {"version", [](std::string& s) { Set32(s, 4, 9); }, "version 9"},
      {"zero width", [](std::string& s) { Set32(s, 24, 0); }, "0 x 23 pixels is outside"},
      {"huge height", [](std::string& s) { Set32(s, 28, 0x7FFFFFFF); }, "is outside 1 x 1"},
      {"levels", [](std::string& s) { Set32(s, 32, 3); }, "3 mip levels where a 37 x 23 texture has 6"},
      {"block count", [](std::string& s) { Set32(s, 36, 0xFFFFFFFF); }, "blocks does not fit"},
      {"first row", [](std::string& s) { Set32(s, table + 4, 1); }, "is out of place"},
      {"rows past the level", [](std::string& s) { Set32(s, table + 8, 24); }, "is out of place"},
      {"skipped level", [](std::string& s) { Set32(s, table + 16, 2); }, "is out of place"},
      {"block size", [](std::string& s) { Set32(s, table + 12, 0xFFFFFFF0); }, "past the end of the file"},
      {"empty block", [](std::string& s) { Set32(s, table + 12, 0); }, "past the end of the file"},
      {"trailing bytes", [](std::string& s) { s += "xyz"; }, "3 bytes after the last block"},
      {"cut short", [&](std::string& s) { s.resize(data + 5); }, "past the end of the file"},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    try {
      (void)BakedTexture::Parse(bytes, "t.gputex");
      // Reached only when Parse did not throw.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // message begins with the file's name.
      EXPECT_EQ(std::string(e.what()).rfind("baked texture 't.gputex': ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Every shorter file is refused (never read past its end).
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW((void)BakedTexture::Parse(good.substr(0, n), "t.gputex"), std::runtime_error) << n;
  // Garbage inside a block passes the table check but does not decompress.
  std::string bad = good;
  // Overwrites exactly the first block, using the size its own table entry gives, so the table
  // still adds up.
  std::memset(bad.data() + data, 0xFF, Get32(good, table + 12));
  auto b = BakedTexture::Parse(bad, "t.gputex");
  std::vector<uint8_t> out(b->blockBytes(b->blocks()[0]));
  // Damage inside a block is reported by the return value, whereas a bad header or table makes
  // Parse throw.
  EXPECT_FALSE(b->Decode(b->blocks()[0], out.data()));
}

// Keeps an assets tree and a baked tree with the same subfolders, since a baked file is found by
// the image's path below the assets root. Log messages are collected as well, to tell a silent
// load from a fallback.
class BakedTextureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("cg_baked_" + std::to_string(::getpid()));
    fs::create_directories(root / "assets/sprites");
    fs::create_directories(root / "baked/sprites");
    png = cgtest::PatternPng(40, 30);
    Write(root / "assets/sprites/a.png", png);
    Write(root / "baked/sprites/a.png.gputex", Baked(png));
    SetBakedTextureFolder((root / "assets").string(), (root / "baked").string());
    // The sink writes into this fixture, so TearDown removes it first.
    sink = Log::AddSink([this](LogLevel l, std::string_view m) { logged.emplace_back(l, std::string(m)); });
  }
  void TearDown() override {
    Log::RemoveSink(sink);
    SetBakedTextureFolder({}, {});
    fs::remove_all(root);
  }
  static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Png() const { return fs::canonical(root / "assets/sprites/a.png").string(); }

  fs::path root;
  std::string png;
  int sink = -1;
  std::vector<std::pair<LogLevel, std::string>> logged;
};

TEST_F(BakedTextureFile, AMatchingBakedFileIsReadWithoutDecodingThePng) {
  // Taken before the load: an unchanged figure afterwards shows that no decoded image is being
  // held.
  const size_t before = ImageBytesInUse();
  auto t = Texture::LoadFromFile(Png());
  ASSERT_TRUE(t->baked());
  EXPECT_EQ(t->width(), 40);
  EXPECT_EQ(t->height(), 30);
  EXPECT_EQ(ImageBytesInUse(), before);
  EXPECT_TRUE(logged.empty());
  // Pixels asked for in code come from the PNG, straight and top-down.
  EXPECT_EQ(t->pixels(), DecodeImage(png, "a.png").rgba);
  // A PNG outside the assets root the folder was set for is not looked up.
  fs::copy_file(root / "assets/sprites/a.png", root / "a.png");
  EXPECT_FALSE(Texture::LoadFromFile(fs::canonical(root / "a.png").string())->baked());
}

TEST_F(BakedTextureFile, StaleOrDamagedBakedFilesFallBackToThePng) {
  struct Case {
    const char* what;
    std::string baked;
    bool damaged;
    const char* why;
  };
  // A sound baked file in itself, one row taller than the PNG on disk, so it can be refused only
  // for not matching.
  std::string other = cgtest::PatternPng(40, 31);
  const Case cases[] = {
      {"made from another PNG", Baked(other), false, "was made from another version of the PNG"},
      {"damaged", "GTEX", true, "not a baked texture file; decoding the PNG instead"},
  };
  for (const Case& c : cases) {
    Write(root / "baked/sprites/a.png.gputex", c.baked);
    TextureFileNote note;
    auto t = Texture::LoadFromFile(Png(), &note);
    EXPECT_FALSE(t->baked()) << c.what;
    // 30 and not 31: nothing of the stale file's size is taken over.
    EXPECT_EQ(t->height(), 30) << c.what;
    EXPECT_EQ(t->pixels(), DecodeImage(png, "a.png").rgba) << c.what;
    // Stale and damaged are kept apart, because the log reports the first as a warning and the
    // second as an error.
    EXPECT_EQ(note.damaged, c.damaged) << c.what;
    EXPECT_NE(note.text.find(c.why), std::string::npos) << c.what << ": " << note.text;
    // Without a note the same goes to the log, as an error or a warning.
    logged.clear();
    (void)Texture::LoadFromFile(Png());
    ASSERT_EQ(logged.size(), 1u) << c.what;
    EXPECT_EQ(logged[0].first, c.damaged ? LogLevel::Error : LogLevel::Warning) << c.what;
  }
}

TEST_F(BakedTextureFile, AJpegIsBakedAndReadLikeAPng) {
  std::vector<unsigned char> px(24 * 16 * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>(i * 5);
  std::string jpg;
  // The writer may hand over the file in several pieces, so the callback appends.
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<size_t>(size)); },
      &jpg, 24, 16, 3, px.data(), 90);
  Write(root / "assets/sprites/b.jpg", jpg);
  // The baked name keeps the image's own extension, so b.jpg and a b.png beside it would not share
  // a baked file.
  Write(root / "baked/sprites/b.jpg.gputex", Baked(jpg));
  auto t = Texture::LoadFromFile(fs::canonical(root / "assets/sprites/b.jpg").string());
  ASSERT_TRUE(t->baked());
  EXPECT_EQ(t->width(), 24);
  // Compared with the decoded JPEG and not with px, since JPEG compression changes the pixels.
  EXPECT_EQ(t->pixels(), DecodeImage(jpg, "b.jpg").rgba);
}
