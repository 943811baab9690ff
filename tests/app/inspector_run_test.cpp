// The inspector in a headless run: F1 from an input script or --inspector
// opens it and it draws over the game (not a golden: its look is ImGui's, not
// the game's); without either the frame is the game's own. F12 saves the
// frame next to the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
