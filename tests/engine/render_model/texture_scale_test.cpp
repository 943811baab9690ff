// A texture shipped smaller than drawn (the browser build halves its largest
// drawings and lists them in textures.scale.json): its sprite keeps the size
// it was drawn at, other sprites are unchanged, and a bad list is one error
// with every texture taken at its stored size.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

class TextureScale : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("cg_texture_scale_" + std::to_string(::getpid()));
  Engine e;
  void SetUp() override {
    fs::create_directories(dir / "sprites");
    e.assets().setRoot(dir.string());
    Png("sprites/big.png", 120, 60);  // drawn 240x120, shipped at half
    Png("sprites/small.png", 40, 20);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(dir / AssetDatabase::kTextureScalesFile) << text; }
  void Png(const std::string& rel, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 200);
    ASSERT_TRUE(stbi_write_png((dir / rel).c_str(), w, h, 4, px.data(), w * 4));
  }
  Vector3 Size(const std::string& rel) {
    auto* s = e.assets().Load<Sprite>(rel);
    return s ? s->bounds().size() : Vector3{};
  }
};

TEST_F(TextureScale, AListedTextureKeepsItsDrawnSizeInTheWorld) {
  Write(R"({"sprites/big.png": 0.5})");
  LogCapture log;
  EXPECT_FLOAT_EQ(Size("sprites/big.png").x, 2.4f);
  EXPECT_FLOAT_EQ(Size("sprites/big.png").y, 1.2f);
  EXPECT_FLOAT_EQ(Size("sprites/small.png").x, 0.4f);  // unlisted: 100 pixels per unit
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(TextureScale, ABadListIsReportedAndTakesTexturesAsStored) {
  struct Case {
    const char* text;
    const char* names;  // in the error
    float big;          // the big sprite's width
  };
  const Case cases[] = {
      {"[0.5]", "not a JSON object", 1.2f},
      {R"({"sprites/big.png": 0.5)", "textures.scale.json", 1.2f},
      {R"({"sprites/big.png": 2, "sprites/small.png": 0.5})", "'sprites/big.png' needs a scale in (0, 1]", 1.2f},
      {R"({"sprites/big.png": "half"})", "'sprites/big.png' needs a scale", 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AssetDatabase db;  // a fresh one reads the list again
    db.setRoot(dir.string());
    Write(c.text);
    LogCapture log;
    auto* s = db.Load<Sprite>("sprites/big.png");
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->bounds().size().x, c.big);
    EXPECT_EQ(log.count(LogLevel::Error, c.names), 1);
  }
}

}  // namespace
