// Every scene of the build list on the notch phone, portrait and turned to
// landscape: at the moments its golden frames are taken, everything the
// player reads or touches (every Text, every UI graphic that takes pointer
// hits, and the named panels of a scene whose text is drawn into a sprite)
// lies inside the safe area, allowing 1 px. Other images may bleed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "tests/app/InProcessRun.hpp"
#include "tests/app/SafeAreaRule.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = CG_SOURCE_DIR;
constexpr double kDt = 0.05;
// The notch phone (phone-notch: 1080x2400, safe area 0,96,1080,2208) at a
// quarter of its pixels, as the golden frames take it: the layout is the
// same in proportion, and drawing the 3D scenes at full size took minutes.
const char* const kNotchPhone = "270x600:0,24,270,552";

struct ScenePlay {
  std::string input;             // relative to the source tree; empty: none
  std::vector<double> moments;   // seconds
  std::set<std::string> panels;  // images that must fit too (their text is in the sprite)
};

// By build-list name (scenes/NAME.scene.json): the golden runs' inputs and
// moments (the 3D scenes' first few seconds: drawing them is what costs).
const std::map<std::string, ScenePlay>& Plays() {
  static const std::map<std::string, ScenePlay> plays = {
      {"startup", {"", {0.05, 0.5}, {}}},
      {"coloring",
       {"examples/taps.txt", {3, 5.5, 20}, {"Hint1", "Hint2", "Hint3", "Objective2", "Objective3", "Back"}}},
      {"widgets", {"tests/golden/widgets/play.input.txt", {2.5, 7.5, 12}, {}}},
      {"playground", {"assets/scenes/playground.input.txt", {0.5, 3.5}, {}}},
      {"runner", {"tests/golden/runner/play.input.txt", {1, 4}, {}}},
      {"samples", {"tests/golden/samples/play.input.txt", {0.5, 2, 3.5}, {}}},
      {"controls", {"assets/scenes/controls.input.txt", {1, 4}, {}}},
      {"car", {"assets/scenes/car.input.txt", {1, 4.4}, {}}},
      {"formations", {"tests/golden/formations/play.input.txt", {1.5, 4}, {}}},
      {"pointers", {"assets/scenes/pointers.input.txt", {1, 3.6}, {}}},
  };
  return plays;
}

std::vector<std::string> BuildListScenes() {
  std::ifstream in(kSource / "assets/project.json");
  const auto project = nlohmann::json::parse(in);
  std::vector<std::string> names;
  for (const auto& p : project.at("buildList")) {
    std::string s = fs::path(p.get<std::string>()).filename().string();
    names.push_back(s.substr(0, s.find('.')));
  }
  return names;
}

struct SafeArea : ::testing::TestWithParam<std::string> {};

TEST_P(SafeArea, WhatThePlayerReadsOrTouchesFitsOnTheNotchPhone) {
  const std::string scene = GetParam();
  auto it = Plays().find(scene);
  ASSERT_NE(it, Plays().end()) << "scene '" << scene << "' of the build list has no entry in this test's table";
  const ScenePlay& play = it->second;
  const fs::path dir = fs::temp_directory_path() / ("cg_safe_area_" + scene + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* orientation : {"portrait", "landscape"}) {
    SCOPED_TRACE(orientation);
    const bool landscape = std::string(orientation) == "landscape";
    // Turned before the scene's own play begins; the rest of its script as it is.
    const fs::path script = dir / "input.txt";
    {
      std::ofstream s(script);
      if (landscape) s << "0 orient landscape-left\n";
      if (!play.input.empty()) s << apptest::ReadText(kSource / play.input);
    }
    std::map<uint64_t, double> due;
    for (double t : play.moments) due[static_cast<uint64_t>(std::lround(t / kDt))] = t;
    std::vector<std::string> faults;
    colorgame::RunHooks hooks;
    hooks.beforeFrame = [&](uint64_t frame) {
      auto d = due.find(frame);
      if (d == due.end()) return;
      eng::Engine* e = eng::Engine::CurrentOrNull();
      if (!e) return;
      const std::string when = "at " + std::to_string(d->second) + " s, safe area " + apptest::Describe(eng::Screen::safeArea());
      for (const std::string& o : apptest::OutsideSafeArea(*e, 1.0f, play.panels)) faults.push_back(when + ": " + o);
    };
    const double seconds = play.moments.back() + 0.1;
    apptest::RunResult r = apptest::Colorgame({"--headless", "--scene", scene, "--device", kNotchPhone, "--dt",
                                               "0.05", "--seed", "1", "--seconds", std::to_string(seconds), "--input",
                                               script.string()},
                                              &hooks);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ostringstream all;
    for (const std::string& f : faults) all << "\n  " << f;
    EXPECT_TRUE(faults.empty()) << scene << " (" << orientation << "): outside the safe area" << all.str();
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BuildList, SafeArea, ::testing::ValuesIn(BuildListScenes()),
                         [](const auto& info) { return info.param; });

}  // namespace
