// Textures a scene names are decoded on worker threads before it loads; the
// objects they become must not depend on which worker finished first.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TexturePreload.hpp"
#include "engine/runtime/Engine.hpp"

namespace fs = std::filesystem;

TEST(TexturePreload, IdsFollowThePathOrderWhicheverWorkerIsFirst) {
  const fs::path dir = fs::temp_directory_path() / ("cg_preload_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sprites");
  eng::SceneAssetRefs refs;
  for (int i = 0; i < 24; ++i) {
    // Sizes far apart, so the workers finish out of order.
    const int side = (i % 3 == 0) ? 512 : 4;
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4, static_cast<uint8_t>(i * 9));
    const std::string name = "sprites/t" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png";
    ASSERT_TRUE(stbi_write_png((dir / name).c_str(), side, side, 4, px.data(), side * 4));
    refs.textures.push_back(name);
  }
  for (int round = 0; round < 3; ++round) {
    eng::Engine e;
    e.assets().setRoot(dir.string());
    ASSERT_EQ(eng::PreloadSceneTextures(e, refs, 8), 24);
    uint64_t last = 0;
    for (int i = 0; i < 24; ++i) {
      const std::string name = "sprites/t" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png";
      auto* t = dynamic_cast<eng::Texture*>(e.assets().Find(name, eng::Texture::StaticType()));
      ASSERT_NE(t, nullptr) << name;
      EXPECT_GT(t->instanceId(), last) << name << " in round " << round;
      last = t->instanceId();
    }
  }
  fs::remove_all(dir);
}
