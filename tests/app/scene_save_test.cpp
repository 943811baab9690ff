// Every shipped scene is checked in as the scene writer saves it, and a saved
// scene loads back to the same objects, fields and references; colorgame's
// --save-scene and --preview run in the designer-time mode (no game logic).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/assets/SceneWriter.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "helpers/Helpers/CanvasHelper.hpp"
#include "tests/app/InProcessRun.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kAssets = std::string(CG_SOURCE_DIR) + "/assets";

// gtest calls this while it registers the parameterised tests, before the first one runs. The load
// also fills Project::Current(), which DesignerEngine applies without loading it itself.
std::vector<std::string> BuildList() {
  EXPECT_TRUE(eng::Project::Current().Load(kAssets + "/project.json"));
  return eng::Project::Current().buildList;
}

// A designer-time engine over the shipped assets.
std::unique_ptr<eng::Engine> DesignerEngine() {
  SorvelLibrary::Helpers::CanvasHelper::ResetStaticState();
  eng::AssetDatabase::SetDefaultRoot(kAssets);
  eng::Screen::SetSize(720, 1280);
  auto e = std::make_unique<eng::Engine>();
  eng::Project::Current().Apply(*e);
  eng::InstallSceneFileLoader(*e);
  // Set before the caller loads a scene, so the load itself already happens in designer time.
  e->setDesignerTime(true);
  return e;
}

// The loaded scene as plain data, independent of the writer: every object in
// order (name, tag, layer, active flag, transform bits) and every stored field
// of every component; references to scene objects by their place in the
// order, assets by path.
nlohmann::json Dump(eng::Engine& e) {
  // Depth first, parent before children: a root is 0, its first child 1, that child's first child
  // 2. Two engines hold the same scene at different addresses, so these places are what makes
  // their references comparable.
  std::vector<const eng::SceneObject*> order;
  std::function<void(const eng::SceneObject&)> walk = [&](const eng::SceneObject& o) {
    order.push_back(&o);
    for (const eng::Transform* c : o.transform().children()) walk(c->gameObject());
  };
  for (const eng::SceneObject* r : e.activeScene().roots()) walk(*r);
  std::unordered_map<const eng::Object*, int64_t> index;
  for (size_t i = 0; i < order.size(); ++i) index[order[i]] = static_cast<int64_t>(i);
  eng::WriteContext ctx;
  ctx.objectToId = {index.begin(), index.end()};
  // Names whatever a field refers to outside the scene. A component is first traced to its object;
  // if that object lives in a template scene, the template's path is used, otherwise the asset
  // database is asked.
  ctx.assetPath = [&](const eng::Object* o) {
    // A template stands for its file.
    auto* so = dynamic_cast<const eng::SceneObject*>(o);
    if (auto* c = dynamic_cast<const eng::Component*>(o)) so = &c->gameObject();
    if (so && so->scene() && so->scene()->kind() == eng::Scene::Kind::Template) return so->scene()->path();
    return e.assets().pathOf(o);
  };
  nlohmann::json out = nlohmann::json::array();
  for (const eng::SceneObject* o : order) {
    nlohmann::json d = {{"name", o->name()}, {"tag", o->tag()}, {"layer", o->layer()}, {"active", o->activeSelf()}};
    const eng::Transform& t = o->transform();
    // Copies the raw bytes into 32-bit words, so the comparison is exact and even 0 and -0 differ.
    // The size of the value must be a multiple of 4, or the copy would run past the vector.
    const auto bits = [](const auto& v) {
      std::vector<uint32_t> b(sizeof v / 4);
      std::memcpy(b.data(), &v, sizeof v);
      return b;
    };
    d["transform"] = {bits(t.localPosition()), bits(t.localRotation()), bits(t.localScale())};
    // A root gets no parent entry, so an object that turned into a root shows up as a difference.
    if (const eng::Transform* p = t.parent()) d["parent"] = index.at(&p->gameObject());
    for (auto& c : o->components()) {
      nlohmann::json fields = {{"type", c->type().name()}};
      c->type().forEachField([&](const eng::FieldBase& f) {
        if (f.stored()) f.write(c.get(), fields[f.name()], ctx);
      });
      // Components are kept as an array in their own order, so a swapped pair counts as a
      // difference too.
      d["components"].push_back(std::move(fields));
    }
    out.push_back(std::move(d));
  }
  return out;
}

struct ShippedScene : ::testing::TestWithParam<std::string> {
  eng::LogCapture log;
};

// Two separate checks: the checked-in text equals what the writer produces, and that text loads
// into the same objects. The second uses Dump rather than the writer, since a field the writer
// dropped would be missing from both saved texts and go unnoticed there.
TEST_P(ShippedScene, IsCheckedInAsSavedAndReloadsToTheSameObjects) {
  const std::string& path = GetParam();
  auto first = DesignerEngine();
  ASSERT_TRUE(first->LoadSceneFileNow(path)) << path;
  const std::string saved = eng::SceneFile::Save(first->activeScene(), first->assets());
  EXPECT_EQ(saved, apptest::ReadText(kAssets + "/" + path)) << path << " is not in the saved form";

  const fs::path copy = fs::temp_directory_path() / ("cg_saved_" + std::to_string(::getpid()) + ".scene.json");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the second engine reads it.
  std::ofstream(copy) << saved;
  auto second = DesignerEngine();
  ASSERT_TRUE(second->LoadSceneFileNow(copy.string()));
  fs::remove(copy);
  const nlohmann::json a = Dump(*first), b = Dump(*second);
  // Stops the test on a different object count, because the loop below indexes both arrays by the
  // size of the first.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "object " << i << " '" << a[i]["name"] << "'";
  // Saving the reloaded scene must give the same text again, so repeated load and save does not
  // drift.
  EXPECT_EQ(eng::SceneFile::Save(second->activeScene(), second->assets()), saved);
  for (const auto& l : log.lines())
    if (l.level == eng::LogLevel::Error) ADD_FAILURE() << l.text;
}

INSTANTIATE_TEST_SUITE_P(BuildList, ShippedScene, ::testing::ValuesIn(BuildList()),
                         [](const auto& info) {
                           // Two stems are needed for the double extension: startup.scene.json
                           // becomes startup.scene, then startup. gtest accepts only letters,
                           // digits and underscores in test names, so other characters are
                           // replaced.
                           std::string n = fs::path(info.param).stem().stem().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(SaveSceneCommand, WritesTheSavedFormToStdoutOrAFile) {
  const auto toStdout = apptest::Colorgame({"--scene", "startup", "--save-scene", "-"});
  ASSERT_EQ(toStdout.code, 0) << toStdout.err;
  // Compared whole, so nothing but the scene may reach stdout, not even a log line.
  EXPECT_EQ(toStdout.out, apptest::ReadText(kAssets + "/scenes/startup.scene.json"));

  const fs::path out = fs::temp_directory_path() / ("cg_save_cmd_" + std::to_string(::getpid()) + ".json");
  const auto toFile = apptest::Colorgame({"--scene", "samples", "--save-scene", out.string()});
  ASSERT_EQ(toFile.code, 0) << toFile.err;
  EXPECT_EQ(apptest::ReadText(out), apptest::ReadText(kAssets + "/scenes/samples.scene.json"));
  fs::remove(out);
}

TEST(SaveSceneCommand, ALoadFailureEndsWithTheError) {
  const auto r = apptest::Colorgame({"--scene", "scenes/none.scene.json", "--save-scene", "-"});
  EXPECT_NE(r.code, 0);
  // A failed load must leave stdout empty, so that a redirected save never holds half a scene; the
  // message goes to the error stream and names the path.
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("scenes/none.scene.json"), std::string::npos) << r.err;
}

// The runner's EnvironmentSetter logs "Setting Roads" from its creation
// step: played, it runs; in a preview or a save nothing of the game runs.
TEST(DesignerTime, PreviewAndSaveRunNoGameLogic) {
  struct Case {
    std::vector<std::string> args;
    bool played;
  } cases[] = {
      {{"--scene", "runner", "--headless", "--frames", "2"}, true},
      {{"--scene", "runner", "--headless", "--frames", "2", "--preview"}, false},
      {{"--scene", "runner", "--save-scene", "-"}, false},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case; with a shared one, the line logged by the played run would be
    // counted again in the two that must stay silent.
    eng::LogCapture log;
    const auto r = apptest::Colorgame(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(log.count(eng::LogLevel::Info, "Setting Roads") > 0, c.played) << c.args.back();
  }
}

}  // namespace
