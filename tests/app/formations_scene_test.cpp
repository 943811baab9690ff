// The formations scene: played in-process (unit counts follow the keys, units
// reach their places, the slider sets the noise) and by its headless script,
// whose log shows the switching and the arrivals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "samples/Formations/ExampleArmy.hpp"
#include "samples/Formations/FormationsDemo.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Plays the scene in the test's own engine. SetUp loads the project and applies it before loading
// the scene, then looks up the army whose units and points InPlace compares.
struct FormationsScene : ::testing::Test {
  Engine e;
  LogCapture log;
  ExampleArmy* army = nullptr;
  void SetUp() override {
    ASSERT_TRUE(Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json"));
    Project::Current().Apply(e);
    InstallSceneFileLoader(e);
    ASSERT_TRUE(e.LoadSceneFileNow("scenes/formations.scene.json", 8));
    army = e.Find("Army")->GetComponent<ExampleArmy>();
    ASSERT_TRUE(army);
  }
  // Advances in fixed steps of 1/60 s, so 0.5 gives 30 ticks and 5 gives 300, whatever the
  // machine's speed. A remainder shorter than a step is dropped.
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) e.Tick(1.0f / 60);
  }
  void Press(const char* key) {
    // Queued before the ticks, so that the run which follows can take the key in.
    e.System<InputSystem>().QueueKeyPress(key);
    Run(5);  // time to walk into place: 20 units at the scene's speed
  }
  // Counts the children in the scene rather than the army's own list, so units that were dropped
  // from the list but left in the scene would show.
  size_t Units() { return static_cast<size_t>(e.Find("Unit Parent")->transform().childCount()); }
  // Unit i must stand at point i, within 0.001 units. Points are relative to the army, so its
  // position is added first. More units than points makes at() throw; fewer units pass the loop
  // and are caught by the size comparison at the end.
  bool InPlace() {
    Vector3 own = army->transform().position();
    for (size_t i = 0; i < army->_spawnedUnits.size(); ++i)
      if (Vector3::Distance(army->_spawnedUnits[i]->transform().position(), own + army->_points.at(i)) > 1e-3f) {
        // The first unit out of place ends the check, after printing the box settings and both
        // positions to help explain the failure.
        Vector3 a = army->_spawnedUnits[i]->transform().position(), b = own + army->_points.at(i);
        auto* bx = e.Find("Army")->GetComponent<BoxFormation>();
        printf("w %d d %d noise %f spread %f n=%zu units=%zu\n", bx->_unitWidth, bx->_unitDepth, bx->_noise, bx->Spread, army->_points.size(), army->_spawnedUnits.size());
        printf("unit %zu at %f %f %f want %f %f %f\n", i, a.x, a.y, a.z, b.x, b.y, b.z);
        return false;
      }
    return army->_spawnedUnits.size() == army->_points.size();
  }
};

TEST_F(FormationsScene, KeysSwitchAndResizeTheFormationAndUnitsWalkIntoPlace) {
  EXPECT_EQ(e.buildList().at(8), "scenes/formations.scene.json");
  Run(1);
  EXPECT_EQ(Units(), 20u);  // box 5 x 4
  // Each step builds on the state left by the one before, so the order matters. From 5 x 4, right
  // gives 6 x 4 = 24 and up gives 6 x 5 = 30. Hollow removes the inner 4 x 3, leaving 18. Key 2
  // switches to 24 radial units; up adds a ring without changing the count, and right adds 4
  // units. Key 1 returns to the box, still hollow; h fills it to 30, left gives 5 x 5 = 25 and
  // down 5 x 4 = 20.
  struct Step {
    const char* key;
    size_t units;
  } steps[] = {{"right", 24}, {"up", 30}, {"h", 18}, {"2", 24}, {"up", 24}, {"right", 28}, {"1", 18}, {"h", 30},
               {"left", 25},  {"down", 20}};
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(Units(), s.units) << s.key;
    EXPECT_TRUE(InPlace()) << s.key;
  }
  EXPECT_GE(log.count(LogLevel::Info, "Formations: 20 units in place"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
  EXPECT_TRUE(DebugDraw::Shapes().empty());  // no guides while playing
}

// Moving the one slider must reach both formation components, including the one not in use. The
// points must also hold still once the noise is set, or the units could not settle on them.
TEST_F(FormationsScene, TheSliderSetsTheNoiseOfBothFormations) {
  Run(0.5f);
  auto* slider = e.Find("Noise Slider")->GetComponent<Slider>();
  slider->setValue(0.6f);
  Run(3);
  EXPECT_FLOAT_EQ(e.Find("Army")->GetComponent<BoxFormation>()->_noise, 0.6f);
  EXPECT_FLOAT_EQ(e.Find("Army")->GetComponent<RadialFormation>()->_noise, 0.6f);
  EXPECT_TRUE(InPlace());
  EXPECT_GE(log.count(LogLevel::Info, "noise 0.60"), 1);
}

// On a 360 x 640 phone the start box must read: every soldier in view, below the
// help panel and above the slider, and tall enough to tell apart.
TEST_F(FormationsScene, TheCameraFramesTheArmyOnAPortraitPhone) {
  Run(3);
  auto* cam = e.Find("Main Camera")->GetComponent<Camera>();
  ASSERT_TRUE(cam);
  cam->setAspect(360.0f / 640);
  ASSERT_EQ(army->_spawnedUnits.size(), 20u);
  float shortest = 1e9f;
  for (auto& unit : army->_spawnedUnits) {
    Vector3 feet = cam->WorldToViewportPoint(unit->transform().position());
    Vector3 head = cam->WorldToViewportPoint(unit->transform().position() + Vector3{0, 1.1f, 0});
    EXPECT_GT(feet.x, 0.02f);
    EXPECT_LT(feet.x, 0.98f);
    EXPECT_GT(feet.y, 0.15f);  // above the noise slider
    EXPECT_LT(head.y, 0.85f);  // below the title and the help panel
    shortest = std::min(shortest, (head.y - feet.y) * 640);
  }
  EXPECT_GE(shortest, 24.0f) << "pixels of the smallest soldier";
  // The help reads over the trees through a dark backing that holds it.
  auto* panel = e.Find("Help")->transform().parent()->GetComponent<Image>();
  ASSERT_TRUE(panel);
  EXPECT_LT(panel->color.a * (panel->color.r + panel->color.g + panel->color.b) / 3, 0.2f);
  EXPECT_GT(panel->color.a, 0.4f);
}

// No tick is run here: a single preview frame must draw the guides for the starting 5 x 4 box,
// which makes 20.
TEST_F(FormationsScene, PreviewShowsOneGuideBoxPerPointOfTheChosenFormation) {
  e.PreviewFrame();
  EXPECT_EQ(DebugDraw::Shapes().size(), 20u);
}

// The checked-in scripted run: its log tells the story of the demo.
TEST(FormationsScript, TheLogShowsSwitchingAndUnitsArriving) {
  fs::path dir = fs::temp_directory_path() / ("cg_formations_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string logPath = (dir / "run.log").string(), shot = (dir / "radial.png").string();
  std::string input = std::string(CG_SOURCE_DIR) + "/assets/scenes/formations.input.txt";
  // Steps of about 1/30 s make the 22 s run some 660 frames long.
  std::vector<std::string> args{"colorgame", "--headless", "--size", "360x640", "--dt", "0.0333333", "--scene", "formations", "--seconds",
                                "22", "--input", input, "--log", logPath, "--screenshot", "14.5:" + shot};
  // Filled only once args is complete, because growing args could move its strings and leave these
  // pointers dangling.
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  ASSERT_EQ(colorgame::RunColorgame(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  std::ifstream in(logPath);
  std::vector<std::string> story;
  for (std::string l; std::getline(in, l);) {
    auto at = l.find("Formations: ");
    // Skips the 12 characters of the prefix, so that only the message is compared.
    if (at != std::string::npos) story.push_back(l.substr(at + 12));
    EXPECT_EQ(l.find("[error]"), std::string::npos) << l;
  }
  // The whole sequence must match, so an extra, missing or reordered line fails. No arrival is
  // expected between the two entries with 4 rings.
  std::vector<std::string> want{
      "box 5 x 4 (20 points, noise 0.00)",          "20 units in place",
      "box 6 x 4 (24 points, noise 0.00)",          "24 units in place",
      "box 6 x 5 (30 points, noise 0.00)",          "30 units in place",
      "box 6 x 5 hollow (18 points, noise 0.00)",   "18 units in place",
      "radial 24 units on 3 rings (24 points, noise 0.00)", "24 units in place",
      "radial 24 units on 4 rings (24 points, noise 0.00)",
      "radial 28 units on 4 rings (28 points, noise 0.00)", "28 units in place",
      "box 6 x 5 hollow (18 points, noise 0.00)",   "18 units in place",
      "box 6 x 5 hollow (18 points, noise 0.39)",   "18 units in place",
      "box 6 x 5 hollow (18 points, noise 0.60)",   "18 units in place"};
  EXPECT_EQ(story, want);
  EXPECT_TRUE(fs::exists(shot));
  fs::remove_all(dir);
}

}  // namespace

namespace {
// The scene, template and materials are written by the generator; a stale
// file would play something other than what the script describes.
TEST(FormationsScript, GeneratedFilesAreUpToDate) {
  // Only standard output is discarded, so what the generator writes to standard error can still be
  // seen.
  std::string cmd = std::string("python3 ") + CG_SOURCE_DIR + "/scripts/gen-formations.py --check > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run scripts/gen-formations.py";
}
}  // namespace
