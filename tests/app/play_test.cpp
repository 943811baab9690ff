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

// Share of pixels that could belong to the closed cloud curtain (white, pale
// blue or its dark outline): nothing of the coloured picture shows through.
double CurtainShare(const Picture& p, int* worst) {
  long cloud = 0;
  *worst = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      int s = p.Saturation(x, y);
      *worst = std::max(*worst, s);
      if (s <= 40) ++cloud;
    }
  return static_cast<double>(cloud) / (static_cast<double>(p.w) * p.h);
}

TEST_F(PlayTest, TheEndingClosesTheCurtainOverTheWholeViewAndReloadsBehindIt) {
  // The ending makes Trigger3 tappable; it lies inside Trigger0's grown mask,
  // whose collider must not take the tap. Its tap starts a second ending,
  // which the first one's reload cuts short.
  Write("end.txt",
        "1 tap @Trigger0\n"
        "6 tap @Trigger1\n"
        "11 tap @Trigger2\n"
        "17 tap @Trigger3\n");
  struct Case {
    const char* size;
  } cases[] = {{"180x320"}, {"135x315"}};  // 9:16 and 9:21
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    RunResult r = Colorgame({"--headless", "--size", c.size, "--dt", "0.0333333", "--seconds", "26.3", "--input",
                             Path("end.txt"), "--log", Path("end.log"), "--screenshot", "25.9:" + Path("closed.png"),
                             "--screenshot", "26.2:" + Path("reloaded.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    int loads = 0, reveals = 0;
    for (const std::string& l : Lines("end.log")) {
      EXPECT_EQ(l.find(" ERROR "), std::string::npos) << l;
      EXPECT_EQ(l.find(" WARNING "), std::string::npos) << l;
      loads += l.find("Scene loaded: Coloring (build index 1)") != std::string::npos;
      reveals += l.find("Haptics: light impact") != std::string::npos;  // one per reveal
    }
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(reveals, 5) << "three taps, the final reveal and the tap on Trigger3";
    int worst = 0;
    Picture closed = Load(Path("closed.png")), reloaded = Load(Path("reloaded.png"));
    EXPECT_GT(CurtainShare(closed, &worst), 0.999) << "most saturated pixel " << worst;
    ASSERT_EQ(closed.px.size(), reloaded.px.size());
    size_t changed = 0;
    for (size_t i = 0; i + 3 < closed.px.size(); i += 4)
      changed += std::abs(closed.px[i] - reloaded.px[i]) > 24 || std::abs(closed.px[i + 1] - reloaded.px[i + 1]) > 24;
    EXPECT_GT(changed, closed.px.size() / 4 / 2) << "the reloaded picture is open again";
  }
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
