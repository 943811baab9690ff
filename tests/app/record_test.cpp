// --record writes what the player did as an input script: played through the
// window's own event path, the recording replays headless to the same frames,
// and a tap on a trigger is written by name, so it still hits after the
// trigger moved.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/app/InProcessRun.hpp"
#include "app/runner/InputScript.hpp"
#include "tests/app/golden/GoldenImage.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = CG_SOURCE_DIR;

using apptest::Colorgame;
using apptest::Count;
using apptest::RunResult;
std::string Read(const fs::path& p) { return apptest::ReadText(p); }

// The process id in the directory name keeps test processes running at the same time apart. Tests
// in one process share the path, but each gets an empty directory, because gtest calls TearDown
// even after a failed ASSERT.
struct RecordTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cg_record_test_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
};

// The colouring scene at 180x320: 16 pixels a unit around the view's centre;
// Trigger0 stands at (-2.4, -0.8).
const char* const kTrigger0 = "51.6 172.8";

// A copy of the assets whose Trigger0 stands 1.5 units further right.
fs::path AssetsWithTrigger0Moved(const fs::path& dir) {
  const fs::path assets = dir / "assets";
  // Works on a copy so the edit below never touches the source tree. The copy has no overwrite
  // option, so it throws if these files already exist; call this once per directory.
  fs::copy(kSource / "assets", assets, fs::copy_options::recursive);
  const fs::path scene = assets / "scenes/coloring.scene.json";
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(scene));
  nlohmann::json* trigger = apptest::FindObject(doc["objects"], "Trigger0");
  // ASSERT_NE would not compile here, since it returns void from a function that returns a path.
  // The check only records the failure, and the `if` below keeps a null pointer from being used.
  EXPECT_NE(trigger, nullptr);
  // At 16 pixels a unit the trigger moves 1.5 * 16 = 24 pixels right, from x 51.6 to 75.6. The
  // pointer leads into `doc`, so this edit is what gets dumped.
  if (trigger) (*trigger)["position"][0] = (*trigger)["position"][0].get<double>() + 1.5;
  // The temporary stream closes at the end of the statement, so the scene is completely written
  // before a run reads it.
  std::ofstream(scene) << doc.dump(1);
  return assets;
}

TEST_F(RecordTest, ATapOnATriggerIsRecordedByNameAndStillHitsAfterTheTriggerMoved) {
  // The pixel position follows from the view's centre (90, 160): x is 90 - 2.4 * 16 = 51.6, and y
  // is 160 + 0.8 * 16 = 172.8, because screen y grows downwards.
  std::ofstream(Path("taps.txt")) << "1 tap " << kTrigger0 << "\n";
  const std::vector<std::string> run = {"--headless", "--scene", "coloring", "--size", "180x320",
                                        "--dt",       "0.05",    "--seconds", "3"};
  // Appends to a fresh copy of the shared arguments, so the three runs differ only in their
  // extras.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = run;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  RunResult r = Colorgame(with({"--input", Path("taps.txt"), "--record", Path("rec.txt"), "--log", Path("a.log")}));
  ASSERT_EQ(r.code, 0) << r.err;
  // The haptics line in the log is the evidence of a hit in all three runs: one for a tap that
  // lands, none for one that misses.
  ASSERT_EQ(Count(Read(Path("a.log")), "Haptics: light impact"), 1) << "the tap revealed Trigger0";
  const std::string rec = Read(Path("rec.txt"));
  // rfind with position 0 can only match at the start, so this is a prefix test. The header holds
  // scene, size and dt, but not --headless, --seconds or the file paths.
  EXPECT_EQ(rec.rfind("# recorded with: --scene coloring --size 180x320 --dt 0.05\n", 0), 0u) << rec;
  EXPECT_NE(rec.find("\n1 tap @Trigger0\n"), std::string::npos) << rec;

  const fs::path moved = AssetsWithTrigger0Moved(dir);
  r = Colorgame(with({"--assets", moved.string(), "--input", Path("rec.txt"), "--log", Path("b.log")}));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "") << "same settings: no warning";
  EXPECT_EQ(Count(Read(Path("b.log")), "Haptics: light impact"), 1) << "the recorded tap hits the moved trigger";
  // The same tap in pixels misses it there: the name is what survives the move.
  r = Colorgame(with({"--assets", moved.string(), "--input", Path("taps.txt"), "--log", Path("c.log")}));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Count(Read(Path("c.log")), "Haptics: light impact"), 0);
}

TEST_F(RecordTest, TheRecordingIsThinnedAndItsHeaderWarnsOnOtherSettings) {
  // A drag of many small moves a frame, a hold, key presses, a turn: what a
  // replay needs and nothing more.
  std::ostringstream script;
  script << "0.5 down 90 250\n";
  // The moves run from 0.51 s to 0.8 s, and 0.3 s at a dt of 0.05 is 6 frames with 5 moves each. y
  // falls from 249 to 220.
  for (int i = 1; i <= 30; ++i) script << 0.5 + i * 0.01 << " move 90 " << 250 - i << "\n";  // 30 moves in 6 frames
  script << "0.9 move 90 220\n"    // to where the pointer already is
         << "1.0 up 90 220\n"
         << "1.2 key a\n"
         << "1.5 keydown left\n2.0 keyup left\n"
         << "2.2 orient landscape-left\n"
         // Two fingers at once: the second comes down and moves while the first holds.
         << "2.4 down#0 40 40\n2.5 down#1 120 60\n2.55 move#1 130 70\n2.6 move#0 44 40\n2.7 up#1 130 70\n"
         << "2.75 up#0 44 40\n";
  std::ofstream(Path("in.txt")) << script.str();
  RunResult r = Colorgame({"--headless", "--scene", "widgets", "--device", "180x320", "--dt", "0.05", "--seed", "3",
                           "--seconds", "3", "--input", Path("in.txt"), "--record", Path("rec.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string rec = Read(Path("rec.txt"));
  std::string why;
  // Reads the recording back with the script parser, which also exposes the header's settings as a
  // list of arguments.
  auto parsed = colorgame::ParseInputScript(rec, "rec.txt", &why);
  ASSERT_TRUE(parsed) << why;
  EXPECT_EQ(parsed->recordedWith,
            (std::vector<std::string>{"--scene", "widgets", "--device", "180x320", "--dt", "0.05", "--seed", "3"}));
  // The spaces leave out "move#0" and "move#1", so only the one-pointer drag counts. The move at
  // 0.9 s changes no position and would make this 7 if it were written.
  EXPECT_EQ(Count(rec, " move "), 6) << "one move a frame of the drag:\n" << rec;
  EXPECT_NE(rec.find("0.5 down 90 250\n"), std::string::npos) << rec;
  // Times are written in their shortest form: the script's 1.0 comes back as 1, and 2.0 as 2.
  EXPECT_NE(rec.find("\n1 up 90 220\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("\n1.2 key a\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("\n1.5 keydown left\n2 keyup left\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("\n2.2 orient landscape-left\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("\n2.4 down#0 40 40\n2.5 down#1 120 60\n2.55 move#1 130 70\n2.6 move#0 44 40\n"
                     "2.7 up#1 130 70\n2.75 up#0 44 40\n"),
            std::string::npos)
      << rec;

  // A replay with other settings says which differ.
  r = Colorgame({"--headless", "--scene", "widgets", "--device", "180x320", "--dt", "0.02", "--seconds", "0.1",
                 "--input", Path("rec.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("recorded with --dt 0.05, this run has 0.02"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("recorded with --seed 3, this run has (none)"), std::string::npos) << r.err;
  // Exactly two warnings, for dt and the missing seed. --seconds also differs, 3 against 0.1, but
  // it is not in the header and so is not compared.
  EXPECT_EQ(Count(r.err, "warning"), 2) << r.err;
}

TEST(InputScriptFingers, PointerLinesTakeAnOptionalFingerId) {
  std::string why;
  auto s = colorgame::ParseInputScript("1 down#1 10 20\n1 down 5 5\n2 tap#12 @Card\n3 resize 800 600\n", "t", &why);
  ASSERT_TRUE(s) << why;
  ASSERT_EQ(s->events.size(), 4u);
  EXPECT_EQ(s->events[0].finger, 1);
  // A pointer line without an id gets finger -1, which keeps it distinct from an explicit id such
  // as 0.
  EXPECT_EQ(s->events[1].finger, -1);
  EXPECT_EQ(s->events[2].finger, 12);
  EXPECT_EQ(s->events[2].target, "Card");
  EXPECT_EQ(s->events[3].kind, colorgame::InputEvent::Kind::Resize);
  struct Bad {
    const char* line;
    const char* says;
  } bad[] = {{"1 down# 1 2", "finger id is a number"},
             {"1 down#x 1 2", "finger id is a number"},
             {"1 down#123 1 2", "finger id is a number"},
             {"1 key#1 a", "only pointer events"},
             {"1 resize 10 600", "'resize' needs W H"},
             {"1 resize 800.5 600", "'resize' needs W H"}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(colorgame::ParseInputScript(b.line, "t", &why)) << b.line;
    EXPECT_NE(why.find(b.says), std::string::npos) << b.line << ": " << why;
  }
}

// ---- through the window's event path, in a virtual display ----

// The window run itself, started by the test below in a virtual display.
TEST(RecordInWindow, ChildRun) {
  // The variable is set only by the parent test's command line, so an ordinary run of the whole
  // suite skips this test instead of opening a window.
  const char* out = std::getenv("CG_RECORD_WINDOW_DIR");
  if (!out) GTEST_SKIP() << "runs only inside RecordInWindow.PlayReplaysHeadlessToTheSameFrames";
  const fs::path dir = out;
  auto push = [](Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_MOUSEMOTION) {
      // Motion and button events are different members of the SDL_Event union, so the branch must
      // fill the one that matches the type. The button mask marks the left button as held during
      // the motion.
      ev.motion.x = x, ev.motion.y = y, ev.motion.state = SDL_BUTTON_LMASK;
    } else {
      ev.button.button = SDL_BUTTON_LEFT, ev.button.x = x, ev.button.y = y;
      ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&ev);
  };
  colorgame::RunHooks hooks;
  // Frame numbers turn into script times through the dt of 0.05: frame 20 is 1 s and frame 70 is
  // 3.5 s. The parent test expects these times in the recording.
  hooks.beforeFrame = [&](uint64_t frame) {
    switch (frame) {
      // SDL mouse coordinates are whole numbers, so this is Trigger0's 51.6, 172.8 rounded.
      case 20: push(SDL_MOUSEBUTTONDOWN, 52, 173); break;  // a tap on Trigger0
      case 21: push(SDL_MOUSEBUTTONUP, 52, 173); break;
      case 70: push(SDL_MOUSEBUTTONDOWN, 120, 250); break;  // a drag: the view pans
      case 71: push(SDL_MOUSEMOTION, 110, 240), push(SDL_MOUSEMOTION, 100, 230); break;
      case 72: push(SDL_MOUSEMOTION, 80, 200); break;
      case 76: push(SDL_MOUSEBUTTONUP, 80, 200); break;
      default: break;
    }
  };
  // No --headless here, so the run goes through a real window and its event queue. With 100 frames
  // the last is frame 99, at 99 * 0.05 = 4.95 s, the time of the second screenshot.
  RunResult r = Colorgame({"--scene", "coloring", "--size", "180x320", "--dt", "0.05", "--seed", "2", "--frames", "100",
                           "--record", (dir / "rec.txt").string(), "--screenshot", "2:" + (dir / "tap.png").string(),
                           "--screenshot", "4.95:" + (dir / "drag.png").string()},
                          &hooks);
  ASSERT_EQ(r.code, 0) << r.err;
}

TEST(RecordInWindow, PlayReplaysHeadlessToTheSameFrames) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  const fs::path dir = fs::temp_directory_path() / ("cg_record_window_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The link names the running test binary, so the child process runs the same build as this test.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // Gives a start between 300 and 20299 that depends on the process; with -a, xvfb-run looks for a
  // free display from there.
  const std::string display = std::to_string(300 + ::getpid() % 20000);
  // The child's exit code travels through status.txt. The `$?` is escaped so that the inner shell
  // expands it after the test has finished; unescaped, the outer shell would fill it in before the
  // child starts. The timeout ends a hung window after 120 seconds.
  const std::string cmd = "CG_RECORD_WINDOW_DIR='" + dir.string() +
                          "' ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -n " + display +
                          " -s '-screen 0 800x600x24' sh -c \"'" + self +
                          "' --gtest_filter=RecordInWindow.ChildRun > '" + dir.string() +
                          "/out.txt' 2>&1; echo \\$? > '" + dir.string() + "/status.txt'\" > /dev/null 2>&1";
  (void)std::system(cmd.c_str());
  ASSERT_EQ(Read(dir / "status.txt"), "0\n") << Read(dir / "out.txt");
  const std::string rec = Read(dir / "rec.txt");
  EXPECT_NE(rec.find("\n1 tap @Trigger0\n"), std::string::npos) << rec;
  // Frames 70, 71, 72 and 76 become 3.5, 3.55, 3.6 and 3.8 s. Frame 71 had two motions, and only
  // its last position, 100 230, is kept.
  EXPECT_NE(rec.find("\n3.5 down 120 250\n3.55 move 100 230\n3.6 move 80 200\n3.8 up 80 200\n"), std::string::npos)
      << rec;

  // Scene, size, dt and seed must repeat the child's values: a difference would print a warning,
  // and could change the frames compared below.
  RunResult r = Colorgame({"--headless", "--scene", "coloring", "--size", "180x320", "--dt", "0.05", "--seed", "2",
                           "--frames", "100", "--input", (dir / "rec.txt").string(), "--screenshot",
                           "2:" + (dir / "tap-replay.png").string(), "--screenshot",
                           "4.95:" + (dir / "drag-replay.png").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "") << "recorded and replayed with the same settings";
  for (const char* name : {"tap", "drag"}) {
    golden::Image live = golden::LoadPng((dir / (std::string(name) + ".png")).string());
    golden::Image replay = golden::LoadPng((dir / (std::string(name) + "-replay.png")).string());
    // Stops on an unloaded picture first, so a comparison of two empty images cannot pass for a
    // match.
    ASSERT_FALSE(live.empty()) << name;
    golden::Difference d = golden::Compare(live, replay);
    EXPECT_TRUE(d.matches()) << name << ": " << d.Describe();
  }
  // An ASSERT that fails returns before this point, so the recording, output and images then stay
  // on disk.
  fs::remove_all(dir);
}

}  // namespace
