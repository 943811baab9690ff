// The runner level, played in-process without drawing: the stick drives the
// player along the road, the magnet collects coins, the seed picks the look.
// One short run goes through colorgame's own loop with the level's input script.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <sstream>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/ui/Text.hpp"
#include "environment/EnvironmentSetter.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"
#include "helpers/Tools/Physics/Magnet.hpp"
#include "samples/Runner/CoinCounter.hpp"
#include "samples/Runner/Minion.hpp"

using namespace eng;
using SorvelLibrary::Tools::Paths::BezierPath;

namespace {

struct Runner : ::testing::Test {
  Engine e;
  LogCapture log;
  BezierPath* road = nullptr;
  SceneObject* player = nullptr;
  SceneObject* rider = nullptr;
  void Load(int seed) {
    ASSERT_TRUE(Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json"));
    Project::Current().Apply(e);
    InstallSceneFileLoader(e);
    Screen::SetSize(720, 1280);
    e.System<InputSystem>();
    Random::InitState(seed);
    ASSERT_TRUE(e.LoadSceneFileNow("scenes/runner.scene.json", 4));
    road = e.Find("Road")->GetComponent<BezierPath>();
    player = e.Find("Player");
    rider = e.Find("Path Rider");
    ASSERT_TRUE(road && player && rider);
  }
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) e.Tick(1.0f / 60);
  }
  float Along() const { return road->GetClosestDistanceAlongPath(rider->transform().position()); }
  std::string Preset() const {
    return e.Find("Environment")->GetComponent<EnvironmentSetter>()->environment->assetPath();
  }
};

TEST_F(Runner, TheStickRunsThePlayerAlongTheRoadAndTheMagnetCollectsCoins) {
  Load(4);
  Run(0.2f);
  auto* coins = e.Find("Coins")->GetComponent<CoinCounter>();
  ASSERT_TRUE(coins);
  EXPECT_GT(coins->total(), 100);
  const float start = Along();
  // The stick sits at the bottom centre (pixels from the bottom-left, y up):
  // grab it and push it up, then to the left a little.
  auto& in = e.System<InputSystem>();
  in.QueuePointerDown(360, 220);
  in.QueuePointerMove(360, 335);
  Run(6);
  const float mid = Along();
  EXPECT_GT(mid, start + 55);  // 12 units a second at full deflection
  EXPECT_GT(coins->collected(), 10);
  in.QueuePointerMove(300, 330);
  Run(1.5f);
  Vector3 local = rider->transform().InverseTransformPoint(player->transform().position());
  EXPECT_LT(local.x, -3);  // moved left of the centre line
  EXPECT_FALSE(rider->GetComponent<Minion>()->ItsOutOfTheRoad(player->transform()));
  in.QueuePointerUp(300, 330);
  Run(0.2f);
  Vector3 stopped = player->transform().position();
  Run(1);
  EXPECT_LT((player->transform().position() - stopped).magnitude(), 1e-4f);  // the stick sprang back
  EXPECT_GT(Along(), mid + 10);
  EXPECT_EQ(log.count(LogLevel::Info, "Coin collected"), coins->collected());
  EXPECT_EQ(e.Find("Coins")->GetComponent<Text>()->text, "Coins " + std::to_string(coins->collected()));
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
  EXPECT_EQ(log.count(LogLevel::Warning, ""), 0);
}

// The magnet sits on the player's feet on the road; the coins it pulls end at
// the runner's body, not sunk into the road.
TEST_F(Runner, PulledCoinsEndAtBodyHeight) {
  Load(4);
  auto* magnet = player->GetComponent<SorvelLibrary::Tools::Physics::Magnet>();
  ASSERT_TRUE(magnet);
  std::vector<std::pair<Ref<SceneObject>, Vector3>> coins;  // each coin and where it was last seen
  e.visitObjects(false, [&](SceneObject& o) {
    if (o.layer() == 10) coins.emplace_back(Ref<SceneObject>(&o), o.transform().position());
    return true;
  });
  ASSERT_GT(coins.size(), 100u);
  e.System<InputSystem>().QueueKeyDown("up");
  std::vector<float> ends;  // a collected coin's last height over the feet
  for (int frame = 0; frame < 6 * 60; ++frame) {
    e.Tick(1.0f / 60);
    const float feet = player->transform().position().y;
    for (auto& [coin, last] : coins) {
      if (coin) {
        last = coin->transform().position();
      } else if (last.x == last.x) {
        ends.push_back(last.y - feet);
        last.x = std::nanf("");  // counted
      }
    }
  }
  ASSERT_GT(ends.size(), 5u);
  const float body = magnet->pullOffset.y;
  EXPECT_GT(body, 1.0f) << "the pull aims above the feet";
  // Coins float 1.2 above the road: pulled at the body they hardly sink; pulled
  // at the feet they would go from sight down to within reach of the feet.
  for (float y : ends) EXPECT_NEAR(y, body, 0.3f) << "a coin's last height over the feet";
}

TEST_F(Runner, ArrowKeysRunTooAndStayInsideTheLimits) {
  Load(4);
  Run(0.2f);
  const float start = Along();
  auto& in = e.System<InputSystem>();
  in.QueueKeyDown("up");
  Run(3);
  EXPECT_GT(Along(), start + 25);  // the axis ramps up to 12 units a second
  in.QueueKeyDown("right");
  Run(3);  // at the edge a step is undone whole, so the player stops there
  Vector3 local = rider->transform().InverseTransformPoint(player->transform().position());
  EXPECT_GT(local.x, 5);
  EXPECT_LE(local.x, 8.05f);  // CharacterMovement's limit
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}

TEST_F(Runner, TheSeedPicksOneOfThreeLooksAndTheRoadTakesItsMaterials) {
  struct Case {
    int seed;
    const char* preset;
    bool fog;
    const char* top;
  };
  for (Case c : {Case{4, "resources/runner/Day.asset.json", false, "materials/runner/road_top_day.mat.json"},
                 Case{1, "resources/runner/Dusk.asset.json", true, "materials/runner/road_top_dusk.mat.json"},
                 Case{7, "resources/runner/Night.asset.json", true, "materials/runner/road_top_night.mat.json"}}) {
    SCOPED_TRACE(c.seed);
    Engine engine;
    ASSERT_TRUE(Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json"));
    InstallSceneFileLoader(engine);
    Random::InitState(c.seed);
    ASSERT_TRUE(engine.LoadSceneFileNow("scenes/runner.scene.json", 4));
    engine.Tick(1.0f / 60);
    engine.Tick(1.0f / 60);
    auto* setter = engine.Find("Environment")->GetComponent<EnvironmentSetter>();
    EXPECT_EQ(setter->environment->assetPath(), c.preset);
    EXPECT_EQ(RenderSettings::Get().fog, c.fog);
    auto mats = engine.Find("Road")->GetComponent<MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(engine.assets().pathOf(mats[0]), c.top);
  }
}

TEST(RunnerScript, TheScriptedRunThroughColorgameCollectsCoinsWithoutErrors) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("cg_runner_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string logPath = (dir / "run.log").string();
  std::string script = std::string(CG_SOURCE_DIR) + "/assets/scenes/runner.input.txt";
  std::vector<std::string> args{"colorgame", "--headless", "--scene", "runner", "--seed", "7", "--seconds", "4",
                                "--input", script, "--log", logPath};
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  ASSERT_EQ(colorgame::RunColorgame(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  std::ifstream in(logPath);
  int coins = 0, errors = 0;
  bool night = false;
  for (std::string l; std::getline(in, l);) {
    coins += l.find("Coin collected") != std::string::npos;
    errors += l.find("ERROR") != std::string::npos || l.find("WARNING") != std::string::npos;
    night |= l.find("Environment: resources/runner/Night.asset.json") != std::string::npos;
  }
  fs::remove_all(dir);
  EXPECT_GT(coins, 3);
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(night);
}

}  // namespace

namespace {

// The level's files come from scripts/gen-runner.py; a hand edit or a stale
// file would play a different level than the generator describes.
TEST(RunnerScene, GeneratedFilesMatchTheGenerator) {
  std::string cmd = std::string("python3 ") + CG_SOURCE_DIR + "/scripts/gen-runner.py --check > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run scripts/gen-runner.py";
}

}  // namespace
