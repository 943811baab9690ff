// Plays the default scene through colorgame's own run loop, headless, with a
// scripted input file, and checks the log and the pictures it leaves.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/runner/GameRunner.hpp"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int code;
  std::string err;
};

RunResult Colorgame(std::vector<std::string> args) {
  std::vector<const char*> argv{"colorgame"};
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  int code = colorgame::RunColorgame(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, err.str()};
}

struct PlayTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cg_play_test_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
  void Write(const char* name, const std::string& text) const { std::ofstream(dir / name) << text; }
  std::vector<std::string> Lines(const char* name) const {
    std::ifstream in(dir / name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // Spread between the strongest and weakest channel: 0 for grey.
  int Saturation(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
  }
};

Picture Load(const std::string& path) {
  Picture p;
  int n = 0;
  stbi_uc* d = stbi_load(path.c_str(), &p.w, &p.h, &n, 4);
  if (d) {
    p.px.assign(d, d + static_cast<size_t>(p.w) * p.h * 4);
    stbi_image_free(d);
  }
  return p;
}

TEST_F(PlayTest, DefaultSceneReloadsFifteenSecondsAfterTheThirdTap) {
  Write("play.txt",
        "# the three triggers in play order, each after its hint shows\n"
        "1 tap @Trigger0\n"
        "6 tap @Trigger1\n"
        "11 tap @Trigger2\n");
  RunResult r = Colorgame({"--headless", "--size", "360x640", "--dt", "0.0333333", "--seconds", "28", "--input",
                     Path("play.txt"), "--log", Path("play.log"), "--screenshot", "0.5:" + Path("before.png"),
                     "--screenshot", "4:" + Path("revealed.png")});
  ASSERT_EQ(r.code, 0) << r.err;

  std::vector<double> loads;
  const std::regex line(R"(^\[t=(\d+\.\d{3})\] (INFO|WARNING|ERROR) (.*)$)");
  for (const std::string& l : Lines("play.log")) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << "log line: " << l;
    EXPECT_NE(m[2], "ERROR") << l;
    if (m[3] == "Scene loaded: Coloring (build index 1)") loads.push_back(std::stod(m[1]));
  }
  ASSERT_EQ(loads.size(), 2u) << "the start-up hand-over and the reload";
  EXPECT_LT(loads[0], 0.1);
  EXPECT_NEAR(loads[1], 11 + 15, 0.2);

  // Beside Trigger0 (world -0.9, -0.8; 32 pixels a unit around the centre) the
  // picture is grey before the tap and in colour inside the grown mask.
  Picture before = Load(Path("before.png")), after = Load(Path("revealed.png"));
  ASSERT_EQ(before.w, 360);
  ASSERT_EQ(after.h, 640);
  const int x = 180 - 29, y = 320 + 26;
  EXPECT_LT(before.Saturation(x, y), 8);
  EXPECT_GT(after.Saturation(x, y), 40);
}

TEST_F(PlayTest, ScriptErrorsStopTheRunWithACode) {
  Write("bad.txt", "0.5 tap 10 20\n1 tap\n");
  RunResult parse = Colorgame({"--headless", "--frames", "1", "--input", Path("bad.txt")});
  EXPECT_EQ(parse.code, 2);
  EXPECT_NE(parse.err.find("bad.txt:2:"), std::string::npos) << parse.err;

  Write("ghost.txt", "0.05 tap @Nobody\n");
  RunResult ghost = Colorgame({"--headless", "--size", "90x160", "--frames", "10", "--input", Path("ghost.txt"), "--log",
                         Path("ghost.log")});
  EXPECT_EQ(ghost.code, 4);
  bool named = false;
  for (auto& l : Lines("ghost.log")) named |= l.find("ERROR Input script line 1: no active object named 'Nobody'") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace

namespace {

// The scene files are generated from the artist's layout; a stale one would
// play an older picture than the one in the repository.
TEST(DefaultScene, GeneratedFilesMatchTheLayout) {
  std::string cmd = std::string("python3 ") + CG_SOURCE_DIR + "/scripts/make-scene --check > /dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run scripts/make-scene";
}

}  // namespace
