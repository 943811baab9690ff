// The touch demos on a notched phone, upright and turned: every text and every
// UI graphic that takes pointer presses lies inside the safe area (images that
// take no presses, such as a title band, may reach under the notch).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "InProcessRun.hpp"
#include "SafeAreaRule.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"

namespace fs = std::filesystem;

namespace {

struct Look {
  const char* orientation;
  std::vector<std::string> outside;
  bool looked = false;
};

class TouchScenesOnANotchedPhone : public ::testing::TestWithParam<const char*> {};

TEST_P(TouchScenesOnANotchedPhone, TextsAndPressableGraphicsStayInsideTheSafeArea) {
  const fs::path dir = fs::temp_directory_path() / ("cg_touch_safe_" + std::to_string(::getpid()) + GetParam());
  fs::create_directories(dir);
  std::ofstream(dir / "turn.txt") << "1 orient landscape-left\n";
  // Looked at a little after the start, and a little after the turn (10 frames a second: a
  // phone-sized frame drawn in software is slow, and nothing here moves).
  Look looks[] = {{"portrait", {}}, {"landscape", {}}};
  colorgame::RunHooks hooks;
  hooks.beforeFrame = [&](uint64_t frame) {
    Look* look = frame == 8 ? &looks[0] : frame == 16 ? &looks[1] : nullptr;
    if (!look) return;
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) look->outside = apptest::OutsideSafeArea(*e, 0.5f);
    look->looked = true;
  };
  const auto run = apptest::Colorgame({"--headless", "--scene", std::string("scenes/") + GetParam() + ".scene.json",
                                       "--device", "phone-notch", "--dt", "0.1", "--seconds", "1.8", "--input",
                                       (dir / "turn.txt").string(), "--log", (dir / "run.log").string()},
                                      &hooks);
  fs::remove_all(dir);
  ASSERT_EQ(run.code, 0) << run.err;
  for (const Look& look : looks) {
    SCOPED_TRACE(look.orientation);
    EXPECT_TRUE(look.looked);
    for (const std::string& b : look.outside) ADD_FAILURE() << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, TouchScenesOnANotchedPhone,
                         ::testing::Values("controls", "formations", "runner", "widgets"));

}  // namespace
