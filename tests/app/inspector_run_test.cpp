// The inspector in a headless run: F1 from an input script or --inspector
// opens it and it draws over the game (not a golden: its look is ImGui's, not
// the game's); without either the frame is the game's own. F12 saves the
// frame next to the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>

#include "tests/app/InProcessRun.hpp"
#include "tests/app/golden/GoldenImage.hpp"

namespace fs = std::filesystem;

namespace {

TEST(InspectorRun, F1OrTheOptionOpensTheOverlayOverTheGame) {
  const fs::path dir = fs::temp_directory_path() / ("cg_inspector_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "f1.txt") << "0.1 key f1\n";
  auto run = [&](std::vector<std::string> extra, const char* shot) {
    std::vector<std::string> args{"--headless", "--size", "360x640", "--dt", "0.05", "--seconds", "0.5",
                                  "--screenshot", "0.4:" + (dir / shot).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return apptest::Colorgame(args);
  };
  ASSERT_EQ(run({}, "game.png").code, 0);
  const golden::Image game = golden::LoadPng((dir / "game.png").string());
  ASSERT_FALSE(game.empty());
  const std::pair<const char*, std::vector<std::string>> opens[] = {
      {"F1 in a script", {"--input", (dir / "f1.txt").string()}},
      {"--inspector", {"--inspector"}},
  };
  for (const auto& [how, extra] : opens) {
    SCOPED_TRACE(how);
    ASSERT_EQ(run(extra, "inspector.png").code, 0);
    const golden::Image inspector = golden::LoadPng((dir / "inspector.png").string());
    ASSERT_EQ(game.w, inspector.w);
    // The hierarchy window's title bar is at the top-left; the game's right edge stays the game's.
    auto changed = [&](int x0, int x1, int y0, int y1) {
      long n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(game.w) + static_cast<size_t>(x)) * 3 + c;
            if (std::abs(game.rgb[i] - inspector.rgb[i]) > 24) {
              ++n;
              break;
            }
          }
      return n;
    };
    EXPECT_GT(changed(10, 150, 30, 200), 140 * 170 / 3) << "the hierarchy window is drawn";
  }
  fs::remove_all(dir);
}

// The debug camera from an input script: the view moves (2D: a right-drag and
// the wheel; 3D: a right-drag look and W held), and once F2 turns it off the
// frame is exactly the game's own at that time: the game's camera never moved
// and the game read none of the buttons, the wheel or the flying keys. Each
// run is a process of its own: in-process runs of the 3D scene differ anyway.
TEST(InspectorRun, TheDebugCameraMovesTheViewAndOffGivesTheGamesFrameBack) {
  const fs::path dir = fs::temp_directory_path() / ("cg_debug_camera_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::pair<const char*, const char*> cases[] = {
      {"coloring", "0.1 key f2\n0.2 rdown 180 320\n0.25 rmove 220 340\n0.3 rmove 260 380\n0.35 rup 260 380\n"
                   "0.4 wheel 3\n0.6 key f2\n"},
      {"runner", "0.1 key f2\n0.2 rdown 180 320\n0.25 rmove 220 300\n0.3 keydown w\n0.5 keyup w\n"
                 "0.55 rup 220 300\n0.6 key f2\n"},
  };
  for (const auto& [scene, script] : cases) {
    SCOPED_TRACE(scene);
    std::ofstream(dir / "view.txt") << script;
    auto run = [&](bool withScript, const std::string& tag) {
      const std::string cmd = std::string("'") + CG_COLORGAME_BIN + "' --headless --size 360x640 --dt 0.05 --seconds 0.85" +
                              " --scene " + scene + " --screenshot 0.5:'" + (dir / (tag + "-on.png")).string() + "'" +
                              " --screenshot 0.8:'" + (dir / (tag + "-off.png")).string() + "'" +
                              (withScript ? " --input '" + (dir / "view.txt").string() + "'" : std::string()) +
                              " > /dev/null 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    };
    run(false, "game");
    run(true, "debug");
    const golden::Image gameOn = golden::LoadPng((dir / "game-on.png").string());
    const golden::Image debugOn = golden::LoadPng((dir / "debug-on.png").string());
    const golden::Image gameOff = golden::LoadPng((dir / "game-off.png").string());
    const golden::Image debugOff = golden::LoadPng((dir / "debug-off.png").string());
    ASSERT_FALSE(gameOn.empty() || debugOn.empty() || gameOff.empty() || debugOff.empty());
    long differ = 0;
    for (size_t i = 0; i < gameOn.rgb.size(); ++i) differ += std::abs(gameOn.rgb[i] - debugOn.rgb[i]) > 24;
    EXPECT_GT(differ, static_cast<long>(gameOn.rgb.size() / 20)) << "the debug view shows the scene from elsewhere";
    EXPECT_TRUE(gameOff.rgb == debugOff.rgb) << "off: the game's own frame";
  }
  fs::remove_all(dir);
}

TEST(InspectorRun, F12SavesTheFrameNextToTheLog) {
  const fs::path dir = fs::temp_directory_path() / ("cg_f12_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "f12.txt") << "0.1 key f12\n";
  const auto r = apptest::Colorgame({"--headless", "--size", "180x320", "--dt", "0.05", "--seconds", "0.3", "--input",
                                     (dir / "f12.txt").string(), "--log", (dir / "run.log").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<fs::path> shots;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".png") shots.push_back(f.path());
  ASSERT_EQ(shots.size(), 1u) << "one press, one picture";
  EXPECT_EQ(golden::LoadPng(shots[0].string()).w, 180);
  EXPECT_EQ(apptest::Count(apptest::ReadText(dir / "run.log"), "Screenshot saved: " + shots[0].string()), 1);
  fs::remove_all(dir);
}

}  // namespace
