// A scene load says how it went in its status (no log is read here), reads
// the scene file once, and hands the texture preload what the parsed file names.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TexturePreload.hpp"
#include "engine/runtime/Engine.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Checks scene loading end to end: what a load reports, how often files are read, and what the
// preload hook is given. The two behaviours are registered under names of their own, which the
// JSON scenes use as component types. The fixture builds a throwaway assets folder and points its
// engine's asset database at it; its tests install a loader, write scene files there and load
// them. Failures are returned by the immediate calls and also held by the engine until
// TakeSceneLoadFailure takes them. The last test calls the collector alone, without an engine.
class LoadProbe : public Behaviour {
  CG_OBJECT(LoadProbe)
 public:
  float speed = 1;
  Ref<SceneObject> prefab;
};
CG_DEFINE_TYPE(LoadProbe, Behaviour, "SceneLoadProbe") {
  b.field("speed", &LoadProbe::speed);
  b.field("prefab", &LoadProbe::prefab);
}

// A start-up scene: hands over to build index 1 in its first frame.
class HandOver : public Behaviour {
  CG_OBJECT(HandOver)
 public:
  void OnFirstFrame() override { Engine::Of(*this)->LoadScene(1); }
};
CG_DEFINE_TYPE(HandOver, Behaviour, "SceneLoadHandOver") {}

// An assets folder of its own: two sprites and a template naming a third.
struct SceneLoad : ::testing::Test {
  // The process id keeps test processes running at the same time apart; tests within one process
  // share the name, so TearDown must clear it for the next.
  fs::path dir = fs::temp_directory_path() / ("cg_scene_load_" + std::to_string(::getpid()));
  Engine e;
  void SetUp() override {
    fs::create_directories(dir / "sprites");
    fs::create_directories(dir / "templates");
    for (const char* n : {"a", "b", "c"}) {
      std::vector<uint8_t> px(4 * 4 * 4, 200);
      ASSERT_TRUE(stbi_write_png((dir / "sprites" / (std::string(n) + ".png")).c_str(), 4, 4, 4, px.data(), 16));
    }
    Write("templates/t.json", R"({"objects": [{"name": "T", "components": [{"type": "SpriteRenderer", "sprite": "sprites/c.png"}]}]})");
    e.assets().setRoot(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(SceneLoad, AFailedLoadsStatusCarriesTheFileAndJsonPath) {
  InstallSceneFileLoader(e);
  e.CreateObject("keep");
  struct Case {
    const char* text;  // null: no such file
    const char* needle;
  };
  const Case cases[] = {
      {nullptr, "Scene file 'bad.scene.json': "},
      {R"({"objects": [ )", "not valid JSON"},
      {R"({"objects": [{"components": [{"type": "SceneLoadProbe", "speed": "fast"}]}]})",
       "objects[0].components[0].speed: expected a number"},
      {R"({"objects": [{"components": [{"type": "Nope"}]}]})", "objects[0].components[0]: unknown component type 'Nope'"},
      {R"({"objects": [{}, {"components": [{"type": "SceneLoadProbe", "prefab": "templates/none.json"}]}]})",
       "objects[1].components[0].prefab: "},
      // A missing texture fails the load too, at its field.
      {R"({"objects": [{"components": [{"type": "SpriteRenderer", "sprite": "sprites/none.png"}]}]})",
       "objects[0].components[0].sprite: cannot read "},
  };
  for (const Case& c : cases) {
    // The previous case's file goes first, so the null case really finds nothing on disk whatever
    // its place in the table.
    fs::remove(dir / "bad.scene.json");
    if (c.text) Write("bad.scene.json", c.text);
    SceneLoadResult r = e.LoadSceneFileNow("bad.scene.json", 1);
    // Taken before any check, so that each case starts with no failure left over from the one
    // before.
    std::optional<SceneLoadResult> kept = e.TakeSceneLoadFailure();
    EXPECT_FALSE(r) << (c.text ? c.text : "(no file)");
    // Found at position 0 means the error starts with this prefix.
    EXPECT_EQ(r.error.rfind("Scene file 'bad.scene.json': ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.needle), std::string::npos) << r.error;
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->error, r.error);
    EXPECT_FALSE(e.TakeSceneLoadFailure());  // taken once
    EXPECT_NE(e.Find("keep"), nullptr) << "a failed load leaves the current scene";
  }
}

TEST_F(SceneLoad, DeferredLoadsAndTheHandOverReachTheStatus) {
  InstallSceneFileLoader(e);
  Write("startup.scene.json", R"({"name": "Startup", "objects": [{"components": [{"type": "SceneLoadHandOver"}]}]})");
  // Well-formed JSON whose id is a string, so it fails on a value and not while parsing.
  Write("broken.scene.json", R"({"objects": [{"id": "one"}]})");
  e.buildList() = {"startup.scene.json", "broken.scene.json"};
  ASSERT_TRUE(e.LoadSceneNow(0));
  EXPECT_FALSE(e.TakeSceneLoadFailure());
  e.Tick(1.0f / 60);  // the hand-over is asked for, and fails at the frame's end
  std::optional<SceneLoadResult> f = e.TakeSceneLoadFailure();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->error.rfind("Scene file 'broken.scene.json': objects[0].id: ", 0), 0u) << f->error;
  EXPECT_EQ(e.activeScene().name(), "Startup");

  // The list holds indices 0 and 1 only. LoadScene just queues the request, so the failure can be
  // taken only after the next Tick.
  e.LoadScene(7);
  e.Tick(1.0f / 60);
  f = e.TakeSceneLoadFailure();
  ASSERT_TRUE(f);
  EXPECT_NE(f->error.find("build index 7"), std::string::npos) << f->error;

  Engine bare;  // no loader installed
  bare.buildList() = {"startup.scene.json"};
  EXPECT_NE(bare.LoadSceneNow(0).error.find("no scene-file loader is installed"), std::string::npos);
}

TEST_F(SceneLoad, TheFileIsReadOnceAndThePreloadGetsWhatItNames) {
  std::vector<SceneAssetRefs> handed;
  std::vector<int> decoded;
  // The hook records what it was given and then runs the real preload, so one load yields both the
  // names and the decoded count. It holds the two vectors by reference, so no load may run on this
  // engine once the test body has returned.
  InstallSceneFileLoader(e, [&](Engine& en, const SceneAssetRefs& refs) {
    handed.push_back(refs);
    decoded.push_back(PreloadSceneTextures(en, refs));
  });
  // b.png comes first and twice, and a.png sits in a child, so the expected list of a then b shows
  // sorting, removal of repeats and the walk into children.
  Write("s.scene.json", R"({"objects": [
    {"components": [{"type": "SpriteRenderer", "sprite": "sprites/b.png"}]},
    {"children": [{"components": [{"type": "SpriteRenderer", "sprite": "sprites/a.png"}]}]},
    {"components": [{"type": "SpriteRenderer", "sprite": "sprites/b.png"}]}]})");
  const unsigned long before = e.assets().filesRead();
  ASSERT_TRUE(e.LoadSceneFileNow("s.scene.json"));
  // The scene file once; the textures came from the preload (they would be a read each otherwise).
  EXPECT_EQ(e.assets().filesRead() - before, 1u);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].textures, (std::vector<std::string>{"sprites/a.png", "sprites/b.png"}));
  EXPECT_EQ(decoded[0], 2);
  for (const char* p : {"sprites/a.png", "sprites/b.png"})
    EXPECT_NE(e.assets().Find(p, Texture::StaticType()), nullptr) << p;

  // Only the scene's own document: a template's textures load when the template is built.
  Write("t.scene.json", R"({"objects": [{"components": [{"type": "SceneLoadProbe", "prefab": "templates/t.json"}]}]})");
  const unsigned long again = e.assets().filesRead();
  ASSERT_TRUE(e.LoadSceneFileNow("t.scene.json"));
  ASSERT_EQ(handed.size(), 2u);
  // c.png is named inside t.json, not in this scene, so the list stays empty although the texture
  // is loaded in the end.
  EXPECT_TRUE(handed[1].textures.empty());
  EXPECT_EQ(handed[1].templates, (std::vector<std::string>{"templates/t.json"}));
  EXPECT_EQ(e.assets().filesRead() - again, 3u) << "scene, template, and the template's texture";
  EXPECT_NE(e.assets().Find("sprites/c.png", Texture::StaticType()), nullptr);
}

// A string value counts whatever key holds it, so the name x.png is taken as a texture. The
// material file ends in .json too but is not listed as a template, and the numbers and the null
// are passed over.
TEST(SceneAssets, CollectsStringValuesByKindSortedWithoutRepeats) {
  auto doc = ParseJsonText(R"({"name": "x.png", "objects": [
    {"components": [{"type": "A", "list": ["z.png", "models/m.glb", "z.png"], "key.png": 1}]},
    {"more": {"deep": ["templates/t.json", "materials/m.mat.json", "models/k.gltf", "a.png", 3, null]}}]})");
  ASSERT_TRUE(doc);
  SceneAssetRefs r = CollectSceneAssets(*doc);
  EXPECT_EQ(r.textures, (std::vector<std::string>{"a.png", "x.png", "z.png"}));  // keys are not paths
  EXPECT_EQ(r.templates, (std::vector<std::string>{"templates/t.json"}));
  EXPECT_EQ(r.models, (std::vector<std::string>{"models/k.gltf", "models/m.glb"}));
}

}  // namespace
