// AssetDatabase::Reload: a changed file updates the loaded assets in place
// (the same objects, so what holds them sees the change), a bad file keeps
// the last good content and names its JSON path, and a template file drops
// the cached templates so the next load builds them again.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Each test writes a file, loads it, overwrites it and calls Reload by hand. Pointers from the
// first load are kept throughout, because the point is that they stay valid and show the new
// content.
class AssetReload : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("cg_asset_reload_" + std::to_string(::getpid()));
  Engine e;
  void SetUp() override {
    fs::create_directories(dir / "m");
    e.assets().setRoot(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next Load or Reload reads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  void Png(const std::string& rel, int w, int h, uint8_t value) {
    // Alpha gets the same value as the colours, so the pixels are partly transparent.
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, value);
    ASSERT_TRUE(stbi_write_png((dir / rel).c_str(), w, h, 4, px.data(), w * 4));
  }
};

TEST_F(AssetReload, AMaterialGetsTheNewSheetAndKeepsTheLastGoodOneOnAnError) {
  Write("m/a.mat.json", R"({"shader": "Sprites/Default", "colors": {"_Color": [1, 0, 0, 1]}})");
  auto* m = e.assets().Load<Material>("m/a.mat.json");
  ASSERT_NE(m, nullptr);
  const uint64_t revision = m->revision();

  // Changes the shader and the colour and adds a float, so a reload that took over only part of
  // the sheet would fail.
  Write("m/a.mat.json", R"({"shader": "Unlit/Color", "colors": {"_Color": [0, 0, 1, 1]}, "floats": {"_X": 2}})");
  AssetDatabase::ReloadResult r = e.assets().Reload("m/a.mat.json");
  EXPECT_EQ(r.reloaded, 1);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(e.assets().Load<Material>("m/a.mat.json"), m) << "the same object";
  EXPECT_EQ(m->color(), (Color{0, 0, 1, 1}));
  EXPECT_EQ(m->shaderName(), "Unlit/Color");
  EXPECT_EQ(m->GetFloat("_X"), 2);
  EXPECT_NE(m->revision(), revision) << "drawn again";

  // Valid JSON with a wrong type in one field: the error has to come from reading the sheet and
  // name that field, not just the file.
  Write("m/a.mat.json", R"({"colors": {"_Color": "red"}})");
  r = e.assets().Reload("m/a.mat.json");
  EXPECT_EQ(r.reloaded, 0);
  EXPECT_NE(r.error.find("'m/a.mat.json'"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("colors._Color"), std::string::npos) << r.error;
  EXPECT_EQ(m->color(), (Color{0, 0, 1, 1})) << "the last good sheet";

  // Reload only refreshes what is loaded; an unknown path counts zero and loads nothing.
  EXPECT_EQ(e.assets().Reload("m/never-loaded.mat.json").reloaded, 0);
}

TEST_F(AssetReload, ATextureAndItsSpriteTakeTheNewPixelsAndSize) {
  Png("t.png", 4, 2, 10);
  auto* sprite = e.assets().Load<Sprite>("t.png");
  ASSERT_NE(sprite, nullptr);
  // Held as a plain pointer to compare identity after the reload.
  Texture* t = sprite->texture.get();
  const uint64_t id = t->instanceId();
  const uint32_t revision = t->revision();

  Png("t.png", 8, 6, 200);
  EXPECT_EQ(e.assets().Reload("t.png").reloaded, 2) << "the texture, then its sprite";
  EXPECT_EQ(e.assets().Load<Texture>("t.png"), t);
  EXPECT_EQ(t->instanceId(), id) << "draw order ties break on ids";
  EXPECT_NE(t->revision(), revision);
  EXPECT_EQ(t->width(), 8);
  // Pixel (7, 5) exists only in the new 8 x 6 size. The value is the straight one: multiplied by
  // its alpha, 200 would have become about 157.
  EXPECT_EQ(t->GetPixel(7, 5).r, 200 / 255.0f);
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 8, 6}));

  // The second reload fails in decoding, after a good one, so the content to keep is the 8 x 6
  // picture and not the first.
  Write("t.png", "not a png");
  const auto r = e.assets().Reload("t.png");
  EXPECT_NE(r.error, "");
  EXPECT_EQ(r.reloaded, 0) << "nor the sprite, which would read the same file";
  EXPECT_EQ(t->width(), 8) << "the last good pixels";
}

TEST_F(AssetReload, ATemplateFileDropsTheCachedTemplates) {
  Write("m/t.json", R"({"objects": [{"name": "Old"}]})");
  SceneObject* old = e.assets().LoadTemplate("m/t.json");
  ASSERT_NE(old, nullptr);
  // The reference is taken before the reload and must still reach the old object after the cache
  // has dropped it.
  Ref<SceneObject> held = old;  // what a scene's field holds

  Write("m/t.json", R"({"objects": [{"name": "New"}]})");
  // Reload itself builds no new template here; it reports the change, and the LoadTemplate call
  // below reads the file again.
  EXPECT_TRUE(e.assets().Reload("m/t.json").templateChanged);
  EXPECT_EQ(held->name(), "Old") << "objects made from the old one keep it";
  EXPECT_EQ(e.assets().LoadTemplate("m/t.json")->name(), "New");
  EXPECT_FALSE(e.assets().Reload("m/other.json").templateChanged) << "never asked for as a template";
}

}  // namespace
