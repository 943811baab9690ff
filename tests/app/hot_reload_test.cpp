// Hot reload, driven in-process through a headless --watch run over a copy
// of the assets: a material edited on disk draws in its new colour without a
// scene load; a scene file or a template it uses that breaks logs its JSON
// path, shows a banner and leaves the old scene running, and loads once fixed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/app/InProcessRun.hpp"
#include "engine/render/Camera.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "tests/app/golden/GoldenImage.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = CG_SOURCE_DIR;

std::string Read(const fs::path& p) { return apptest::ReadText(p); }
using apptest::Count;

// Written beside, then moved in: what most editors do, and never a half file.
void Write(const fs::path& p, const std::string& text) {
  const fs::path tmp = p.string() + ".tmp~";
  std::ofstream(tmp) << text;
  fs::rename(tmp, p);
}

struct HotReloadTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cg_hot_reload_test_" + std::to_string(::getpid()));
  fs::path assets = dir / "assets";
  void SetUp() override {
    fs::create_directories(dir);
    fs::copy(kSource / "assets", assets, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Log() const { return Read(dir / "run.log"); }

  // The formations scene, small and fast, watched; `hook` runs before each frame.
  int Run(int frames, std::function<void(uint64_t)> hook, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--watch", "--assets", assets.string(), "--scene", "formations",
                                     "--size", "90x160", "--dt", "0.05", "--frames", std::to_string(frames),
                                     "--log", (dir / "run.log").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    colorgame::RunHooks hooks{[&](uint64_t f) {
      // Frame-bounded, never timed: without inotify the watcher polls by the clock.
      if (f == 0 && Log().find("(inotify)") == std::string::npos) skipped = true;
      hook(f);
    }};
    apptest::RunResult r = apptest::Colorgame(args, &hooks);
    err << r.err;
    return r.code;
  }
  bool skipped = false;
  std::ostringstream err;
};

eng::Engine& Current() { return *eng::Engine::CurrentOrNull(); }

TEST_F(HotReloadTest, AMaterialChangesColourInPlaceWithoutASceneLoad) {
  const fs::path ground = assets / "materials/formations/ground.mat.json";
  const int kEdit = 3, kFrames = 10;
  const int code = Run(kFrames, [&](uint64_t f) {
    if (f != kEdit) return;
    nlohmann::json m = nlohmann::json::parse(Read(ground));
    m["colors"]["_Color"] = {1, 0, 0, 1};
    Write(ground, m.dump(1));
  }, {"--screenshot-every", "1:" + (dir / "frames").string()});
  if (skipped) GTEST_SKIP() << "no inotify here";
  ASSERT_EQ(code, 0) << err.str();
  // The grass at the bottom-left corner, frame by frame, until it turns red.
  auto grass = [&](int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    golden::Image img = golden::LoadPng((dir / "frames" / name).string());
    EXPECT_FALSE(img.empty()) << name;
    const size_t at = (static_cast<size_t>(img.h - 20) * static_cast<size_t>(img.w) + 3) * 3;
    return img.empty() ? std::array<int, 3>{} : std::array<int, 3>{img.rgb[at], img.rgb[at + 1], img.rgb[at + 2]};
  };
  const auto before = grass(1);
  ASSERT_GT(before[1], before[0]) << "green grass before the edit";
  int changedAt = 0;
  for (int f = 2; f <= kFrames && !changedAt; ++f)
    if (grass(f) != before) changedAt = f;
  // Edited before frame 3 is played, seen after it: frame 4 draws it.
  ASSERT_EQ(changedAt, kEdit + 2) << "the first frame drawn after the edit";
  const auto after = grass(changedAt);
  EXPECT_GT(after[0], after[1]) << "red now";
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Reloaded Material 'materials/formations/ground.mat.json'"), 1) << log;
  EXPECT_EQ(Count(log, "Scene loaded"), 1) << "swapped in place, no scene load:\n" << log;
}

// A file the scene needs, broken on disk and fixed again while the game runs.
struct BrokenFile {
  const char* path;
  const char* jsonPath;  // where the loader's error points
};

class HotReloadBreak : public HotReloadTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(HotReloadBreak, TheOldSceneRunsUntilTheFileIsFixed) {
  const fs::path file = assets / GetParam().path;
  const std::string good = Read(file);
  nlohmann::json doc = nlohmann::json::parse(good);
  doc["objects"][0]["position"] = "here";
  const int kBreak = 2, kFix = 6, kFrames = 10;
  const eng::Scene* running = nullptr;
  const eng::SceneObject* camera = nullptr;
  std::string atBreak, atFix;
  const int code = Run(kFrames, [&](uint64_t f) {
    eng::Engine& e = Current();
    if (f == kBreak) {
      running = &e.activeScene();
      camera = &eng::Camera::main()->gameObject();
      Write(file, doc.dump(1));
    }
    if (f == kFix) {
      atBreak = Log();
      EXPECT_EQ(&e.activeScene(), running) << "the old scene still runs";
      EXPECT_EQ(&eng::Camera::main()->gameObject(), camera);
      EXPECT_NE(e.Find("[Overlay] banner"), nullptr) << "the error is on screen";
      Write(file, good);
    }
    if (f == kFix + 2) {
      atFix = Log();
      EXPECT_EQ(e.Find("[Overlay] banner"), nullptr) << "gone with the error";
      EXPECT_NE(&eng::Camera::main()->gameObject(), camera) << "a new scene";
    }
  });
  if (skipped) GTEST_SKIP() << "no inotify here";
  EXPECT_EQ(code, 0) << "a failed reload is no failed start: " << err.str();
  EXPECT_EQ(Count(atBreak, "Scene loaded"), 1) << atBreak;
  EXPECT_NE(atBreak.find(GetParam().jsonPath), std::string::npos) << "the error names the JSON path:\n" << atBreak;
  EXPECT_NE(atBreak.find("the scene that was running stays"), std::string::npos) << atBreak;
  EXPECT_EQ(Count(atFix, "Scene loaded"), 2) << "loaded again once fixed:\n" << atFix;
}

INSTANTIATE_TEST_SUITE_P(Files, HotReloadBreak,
                         ::testing::Values(BrokenFile{"scenes/formations.scene.json", "objects[0].position"},
                                           BrokenFile{"templates/formations/soldier.json",
                                                      "'templates/formations/soldier.json': objects[0].position"}),
                         [](const auto& info) { return info.index == 0 ? "SceneFile" : "Template"; });

// The camera moved in the file: a preview keeps the view it had, a play takes the file's.
class HotReloadView : public HotReloadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HotReloadView, APreviewKeepsItsViewAcrossASceneReload) {
  const bool preview = GetParam();
  const fs::path file = assets / "scenes/formations.scene.json";
  nlohmann::json doc = nlohmann::json::parse(Read(file));
  ASSERT_EQ(doc["objects"][0]["name"], "Main Camera");
  doc["objects"][0]["position"] = {0, 20, -14};
  doc["objects"][0]["components"][0]["fieldOfView"] = 40;
  eng::Vector3 was{}, now{};
  float fovNow = 0;
  const eng::SceneObject* camera = nullptr;
  const int code = Run(6, [&](uint64_t f) {
    eng::Camera* c = eng::Camera::main();
    if (f == 2) {
      was = c->gameObject().transform().position();
      camera = &c->gameObject();
      Write(file, doc.dump(1));
    }
    if (f == 4) {
      EXPECT_NE(&c->gameObject(), camera) << "the scene was loaded again";
      now = c->gameObject().transform().position();
      fovNow = c->fieldOfView;
    }
  }, preview ? std::vector<std::string>{"--preview"} : std::vector<std::string>{});
  if (skipped) GTEST_SKIP() << "no inotify here";
  ASSERT_EQ(code, 0) << err.str();
  if (preview) {
    EXPECT_EQ(now, was);
    EXPECT_EQ(fovNow, 60);
  } else {
    EXPECT_EQ(now, (eng::Vector3{0, 20, -14}));
    EXPECT_EQ(fovNow, 40);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, HotReloadView, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Preview" : "Play"; });

}  // namespace
