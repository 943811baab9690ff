// Plays the default scene through colorgame's own run loop, headless, with a
// scripted input file, and checks the log and the pictures it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/runner/GameRunner.hpp"
#include "app/runner/Session.hpp"
#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "tests/app/InProcessRun.hpp"

namespace fs = std::filesystem;

namespace {

using apptest::Colorgame;
using apptest::RunResult;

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

// A quick chord lets go of its modifier within the frame that brings the key.
TEST(SessionKeys, ChordsCountTheModifierHeldWhenTheKeyWentDown) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, const char*>> events;  // down?, key: all in one frame
    bool quit, fullscreen, restart;
  };
  const Case cases[] = {
      {"Ctrl+Q, Ctrl let go first", {{true, "left ctrl"}, {true, "q"}, {false, "left ctrl"}, {false, "q"}}, true, false, false},
      {"Alt+Enter, both let go", {{true, "right alt"}, {true, "return"}, {false, "return"}, {false, "right alt"}}, false, true, false},
      {"Q, then Ctrl", {{true, "q"}, {true, "left ctrl"}}, false, false, false},
      {"Ctrl+R is no restart", {{true, "left ctrl"}, {true, "r"}, {false, "left ctrl"}}, false, false, false},
      {"R", {{true, "r"}}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Engine e;
    auto& in = e.System<eng::InputSystem>();
    for (auto [down, key] : c.events) down ? in.QueueKeyDown(key) : in.QueueKeyUp(key);
    e.Tick(0.02f);
    const colorgame::SessionKeys k = colorgame::SessionKeys::Read(in);
    EXPECT_EQ(k.quit, c.quit);
    EXPECT_EQ(k.fullscreen, c.fullscreen);
    EXPECT_EQ(k.restart, c.restart);
  }
  // The platform's own modifier state (Ctrl held since before the window had focus).
  eng::Engine e;
  auto& in = e.System<eng::InputSystem>();
  in.QueueKeyDown("q", eng::kModCtrl);
  e.Tick(0.02f);
  EXPECT_TRUE(colorgame::SessionKeys::Read(in).quit);
}

TEST_F(PlayTest, SessionKeysPauseRestartShowTheFrameTimeAndQuit) {
  Write("keys.txt",
        "1 key p\n"
        "3 key p\n"        // two seconds paused: game time stands at 1
        "4 key r\n"        // restart the colouring scene
        "5 key f3\n"       // the frame-time counter
        "6 key left ctrl\n"
        "6 key q\n");      // quit at 6 s of play, 4 s of game time
  RunResult r = Colorgame({"--headless", "--size", "180x320", "--dt", "0.05", "--seconds", "10", "--input",
                           Path("keys.txt"), "--log", Path("keys.log"), "--screenshot", "4.8:" + Path("plain.png"),
                           "--screenshot", "5.6:" + Path("counter.png"), "--screenshot", "8:" + Path("late.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  std::map<std::string, double> at;
  int loads = 0;
  const std::regex line(R"(^\[t=(\d+\.\d{3})\] \w+ (.*)$)");
  for (const std::string& l : Lines("keys.log")) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    std::string msg = m[2];
    for (const char* key : {"Paused (P)", "Resumed", "Restart: Coloring", "Quit"})
      if (msg.rfind(key, 0) == 0) at[key] = std::stod(m[1]);
    loads += msg == "Scene loaded: Coloring (build index 1)";
  }
  EXPECT_NEAR(at["Paused (P)"], 1.0, 0.06);
  EXPECT_NEAR(at["Resumed"], 1.0, 0.06) << "no game time passes while paused";
  EXPECT_NEAR(at["Restart: Coloring"], 2.0, 0.06);
  EXPECT_EQ(loads, 2);
  EXPECT_NEAR(at["Quit"], 4.0, 0.06);
  EXPECT_FALSE(fs::exists(Path("late.png"))) << "the run ended at the quit";

  // The counter is drawn in the top-left corner.
  Picture plain = Load(Path("plain.png")), counter = Load(Path("counter.png"));
  ASSERT_EQ(plain.px.size(), counter.px.size());
  int changed = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 90; ++x) {
      size_t i = (static_cast<size_t>(y) * plain.w + x) * 4;
      changed += std::abs(plain.px[i] - counter.px[i]) > 40;
    }
  EXPECT_GT(changed, 30);
}

TEST_F(PlayTest, ABrokenSceneAfterTheHandOverEndsAHeadlessRunWithTheLoadersError) {
  // The real assets, with a colouring scene that does not parse.
  fs::path assets = dir / "assets";
  fs::create_directories(assets / "scenes");
  for (auto& entry : fs::directory_iterator(fs::path(CG_SOURCE_DIR) / "assets"))
    if (entry.path().filename() != "scenes")  // copies: links would lead out of the assets folder
      fs::copy(entry.path(), assets / entry.path().filename(), fs::copy_options::recursive);
  fs::copy_file(fs::path(CG_SOURCE_DIR) / "assets/scenes/startup.scene.json", assets / "scenes/startup.scene.json");
  Write("assets/scenes/coloring.scene.json", "{\"name\": \"Coloring\", \"objects\": [{\"id\": \"one\"}]}\n");
  RunResult r = Colorgame({"--headless", "--size", "90x160", "--frames", "30", "--assets", assets.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind("colorgame: the scene could not be loaded: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("coloring.scene.json"), std::string::npos) << r.err;
}

TEST_F(PlayTest, CommandLineWarnings) {
  // A screenshot after the end of the run, and a scene without a camera.
  Write("nocam.scene.json", "{\"name\": \"Empty\", \"objects\": [{\"name\": \"Nothing\"}]}\n");
  fs::path assets = dir / "assets";
  fs::create_directories(assets);
  for (auto& entry : fs::directory_iterator(fs::path(CG_SOURCE_DIR) / "assets"))
    fs::copy(entry.path(), assets / entry.path().filename(), fs::copy_options::recursive);
  fs::copy_file(Path("nocam.scene.json"), assets / "nocam.scene.json");
  RunResult r = Colorgame({"--headless", "--size", "90x160", "--seconds", "1", "--assets", assets.string(), "--scene",
                           "nocam.scene.json", "--log", Path("nocam.log"), "--screenshot", "2:" + Path("never.png")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("colorgame: warning: --screenshot at 2 s comes after the end of the run (1 s)"),
            std::string::npos)
      << r.err;
  bool warned = false;
  for (auto& l : Lines("nocam.log")) warned |= l.find("WARNING Scene 'Empty' has no camera") != std::string::npos;
  EXPECT_TRUE(warned);
  // The last line sums the run up; a warning is no fault.
  EXPECT_NE(Lines("nocam.log").back().find("INFO Run ended: 0 errors, 1 warnings, 0 refused data, 0 faults"),
            std::string::npos)
      << Lines("nocam.log").back();

  // Eleven full particle systems pass the scene's particle budget: the run
  // plays to its end, but fails with the documented code.
  std::string fx = R"({"name": "Sparks", "objects": [)";
  for (int i = 0; i < 11; ++i)
    fx += std::string(i ? "," : "") + R"({"name": "Fx", "components": [{"type": "ParticleSystem", "maxParticles": 100000}]})";
  std::ofstream(assets / "fx.scene.json") << fx << "]}";
  RunResult f = Colorgame({"--headless", "--size", "90x160", "--frames", "3", "--assets", assets.string(), "--scene",
                           "fx.scene.json", "--log", Path("fx.log")});
  EXPECT_EQ(f.code, colorgame::kFaultExitCode) << f.err;
  EXPECT_NE(f.err.find("colorgame: the run had faults: 1 errors, 1 warnings, 1 refused data, 1 faults (1 budget refusals)"),
            std::string::npos)
      << f.err;
  EXPECT_NE(Lines("fx.log").back().find("Run ended: 1 errors"), std::string::npos) << Lines("fx.log").back();

  // A folder, a device that never ends and a FIFO nobody writes: refused before any read waits.
  const std::string fifo = Path("script.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& input : {dir.string(), std::string("/dev/zero"), fifo}) {
    RunResult d = Colorgame({"--headless", "--frames", "1", "--input", input});
    EXPECT_EQ(d.code, 2) << input;
    EXPECT_NE(d.err.find("not a regular file (an input script)"), std::string::npos) << d.err;
  }
}

TEST_F(PlayTest, TheSoftEdgeOfARevealDiscHasNoSteps) {
  // Trigger0's disc (world -2.4, -0.8; 3.25 units across its soft edge, which
  // starts at 2.99) seen at 32 pixels a unit. Its upper-left arc runs over
  // plain hills and meadow, where the edge must change smoothly: stacked
  // backdrop tiles made straight steps there, where a tile ended.
  Write("one.txt", "1 tap @Trigger0\n");
  RunResult r = Colorgame({"--headless", "--size", "360x640", "--dt", "0.0333333", "--seconds", "4.1", "--input",
                           Path("one.txt"), "--screenshot", "4:" + Path("disc.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  Picture p = Load(Path("disc.png"));
  ASSERT_EQ(p.w, 360);
  const double cx = 180 - 2.4 * 32, cy = 320 + 0.8 * 32;
  for (double radius : {3.05, 3.12, 3.18}) {
    SCOPED_TRACE(radius);
    // Saturation at each quarter degree, averaged over nine samples across
    // two pixels of radius so that pixel rounding does not look like a step.
    double worst = 0, prev = -1;
    int at = 0;
    for (int k = 125 * 4; k <= 155 * 4; ++k) {
      double a = k / 4.0 * 3.14159265358979 / 180, sum = 0;
      for (int j = -4; j <= 4; ++j) {
        double rr = radius * 32 + j * 0.25;
        sum += p.Saturation(static_cast<int>(std::lround(cx + rr * std::cos(a))),
                            static_cast<int>(std::lround(cy - rr * std::sin(a))));
      }
      double s = sum / 9;
      if (prev >= 0 && std::abs(s - prev) > worst) worst = std::abs(s - prev), at = k;
      prev = s;
    }
    EXPECT_LE(worst, 4) << "a step of " << worst << " at " << at / 4.0 << " degrees";
  }
}

TEST_F(PlayTest, ADoneHintSlidesDownTheScreenInPixels) {
  // The tap at 1 s marks hint 1 done; its card slides 700 pixels down from
  // 4 s to 5 s. A fifth of a second in, the card is in the middle of the
  // screen: rows there change against the frame before the slide.
  Write("one.txt", "1 tap @Trigger0\n");
  RunResult r = Colorgame({"--headless", "--size", "360x640", "--dt", "0.0333333", "--seconds", "4.3", "--input",
                           Path("one.txt"), "--screenshot", "3.9:" + Path("before.png"), "--screenshot",
                           "4.2:" + Path("sliding.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  Picture a = Load(Path("before.png")), b = Load(Path("sliding.png"));
  ASSERT_EQ(a.px.size(), b.px.size());
  std::vector<int> changedInRow(static_cast<size_t>(a.h), 0);
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      size_t i = (static_cast<size_t>(y) * a.w + x) * 4;
      changedInRow[static_cast<size_t>(y)] += std::abs(a.px[i] - b.px[i]) + std::abs(a.px[i + 1] - b.px[i + 1]) > 40;
    }
  // The card is about 190 pixels wide: rows it crosses change over most of that.
  int cardRows = 0, lowest = 0;
  for (int y = 150; y < 450; ++y)
    if (changedInRow[static_cast<size_t>(y)] > 120) ++cardRows, lowest = y;
  EXPECT_GT(cardRows, 30) << "the sliding card is on screen, below its place at the top";
  EXPECT_GT(lowest, 250);
}

TEST_F(PlayTest, OnlyTheTappableTriggersMarkerPulses) {
  // After the tap on Trigger0 only Trigger1's tap collider is on: a ring
  // pulses out of its marker; Trigger2's marker stays still.
  Write("one.txt", "1 tap @Trigger0\n");
  RunResult r = Colorgame({"--headless", "--size", "360x640", "--dt", "0.0333333", "--seconds", "2.5", "--input",
                           Path("one.txt"), "--screenshot", "2:" + Path("a.png"), "--screenshot",
                           "2.4:" + Path("b.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  Picture a = Load(Path("a.png")), b = Load(Path("b.png"));
  ASSERT_EQ(a.px.size(), b.px.size());
  auto changedAround = [&](double wx, double wy) {
    int cx = static_cast<int>(180 + wx * 32), cy = static_cast<int>(320 - wy * 32), n = 0;
    for (int y = cy - 36; y <= cy + 36; ++y)
      for (int x = cx - 36; x <= cx + 36; ++x) {
        size_t i = (static_cast<size_t>(y) * a.w + x) * 4;
        n += std::abs(a.px[i] - b.px[i]) + std::abs(a.px[i + 2] - b.px[i + 2]) > 30;
      }
    return n;
  };
  EXPECT_GT(changedAround(2.7, -7.2), 150) << "Trigger1's ring pulses";
  EXPECT_LT(changedAround(-3.5, -6.2), 10) << "Trigger2 cannot be tapped yet";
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
