// The inspector in a headless run: F1 from an input script opens it and it
// draws over the game (not a golden: its look is ImGui's, not the game's);
// without F1 the frame is the game's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/app/InProcessRun.hpp"
#include "tests/app/golden/GoldenImage.hpp"

namespace fs = std::filesystem;

namespace {

TEST(InspectorRun, F1OpensTheOverlayOverTheGame) {
  const fs::path dir = fs::temp_directory_path() / ("cg_inspector_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "f1.txt") << "0.1 key f1\n";
  auto run = [&](bool f1, const char* shot) {
    std::vector<std::string> args{"--headless", "--size", "360x640", "--dt", "0.05", "--seconds", "0.5",
                                  "--screenshot", "0.4:" + (dir / shot).string()};
    if (f1) args.insert(args.end(), {"--input", (dir / "f1.txt").string()});
    return apptest::Colorgame(args);
  };
  ASSERT_EQ(run(false, "game.png").code, 0);
  ASSERT_EQ(run(true, "inspector.png").code, 0);
  const golden::Image game = golden::LoadPng((dir / "game.png").string());
  const golden::Image inspector = golden::LoadPng((dir / "inspector.png").string());
  ASSERT_FALSE(game.empty());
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
  EXPECT_GT(changed(10, 150, 10, 200), 140 * 190 / 3) << "the hierarchy window is drawn";
  fs::remove_all(dir);
}

}  // namespace
