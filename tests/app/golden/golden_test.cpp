// Golden frames of every scene of the build list: each scene's scripted run is
// rendered headless at a small size (fixed frame time and seed, software GL)
// and its frames at a few moments are compared with tests/golden/<scene>/.
//
// CG_GOLDEN_MODE=update writes the frames that changed (scripts/golden);
// CG_GOLDEN_MODE=check only lists them (scripts/golden --check).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/app/InProcessRun.hpp"
#include "app/runner/InputScript.hpp"
#include "tests/app/golden/GoldenImage.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = CG_SOURCE_DIR;
const fs::path kGoldens = kSource / "tests/golden";
const fs::path kOut = CG_GOLDEN_OUT;  // the build folder's share: actual and diff pictures
// A quarter of the notch phone: the same insets in proportion.
const char* const kNotchDevice = "270x600:0,24,270,552";

struct Moment {
  double seconds;
  std::string name;
};

// One headless run of a scene and the frames it leaves.
struct ScriptedRun {
  std::vector<std::string> args;  // besides --headless, --dt, --seed, --seconds and the screenshots
  double seconds;
  std::vector<Moment> moments;
  double dt = 0.05;
};

struct SceneGoldens {
  std::string scene;  // the folder under tests/golden
  const char* kind;   // "2D" or "3D": what a change of the 3D drawing re-renders
  int seed;
  std::vector<ScriptedRun> runs;
};

void PrintTo(const SceneGoldens& s, std::ostream* os) { *os << s.scene; }

std::string Src(const char* rel) { return (kSource / rel).string(); }
std::string GoldenInput(const std::string& scene, const std::string& name = "play") {
  return (kGoldens / scene / (name + ".input.txt")).string();
}

// The table: every scene of the build list and the start-up flow.
std::vector<SceneGoldens> Table() {
  return {
      {"startup", "2D", 1,
       {{{"--size", "180x320"}, 1.0, {{0.05, "first-frame"}, {0.5, "handed-over"}}},
        {{"--device", kNotchDevice}, 0.5, {{0.5, "notch"}}}}},
      {"coloring", "2D", 1,
       {{{"--scene", "coloring", "--size", "180x320", "--input", Src("examples/taps.txt")},
         26.1,
         {{3, "tap-reveal"}, {5.5, "tap-hint"}, {20, "tap-finished"}, {26, "tap-closed"}}},
        // The guided mode ends on the finished picture without a reload: "guided-end" holds it.
        {{"--scene", "coloring", "--size", "180x320", "--auto"},
         60,
         {{12.5, "guided-reveal"}, {28, "guided-hint"}, {50, "guided-finished"}, {60, "guided-end"}}},
        {{"--scene", "coloring", "--device", kNotchDevice, "--input", Src("examples/taps.txt")}, 3, {{3, "notch"}}},
        {{"--scene", "coloring", "--device", kNotchDevice, "--input", GoldenInput("coloring", "landscape")},
         25.5,
         {{7, "landscape"}, {25.5, "landscape-closed"}}}}},
      {"widgets", "2D", 1,
       {{{"--scene", "widgets", "--device", "180x320", "--input", GoldenInput("widgets")},
         17.5,
         {{2.5, "next"}, {7.5, "keys"}, {12, "pressed"}, {15, "landscape"}, {17, "safe-area"}}},
        {{"--scene", "widgets", "--device", kNotchDevice, "--input", Src("docs/widgets-input.txt")},
         12,
         {{12, "notch"}}}}},
      {"playground", "3D", 1,
       {{{"--scene", "playground", "--size", "320x180", "--input", Src("assets/scenes/playground.input.txt")},
         7,
         {{0.5, "start"}, {3.5, "drive"}, {7, "brake"}}},
        {{"--scene", "playground", "--device", kNotchDevice, "--input", Src("assets/scenes/playground.input.txt")},
         3.5,
         {{3.5, "notch"}}}}},
      {"runner", "3D", 4,
       {{{"--scene", "runner", "--size", "180x320", "--input", GoldenInput("runner")},
         29,
         {{1, "start"}, {8, "run"}, {16, "weave"}, {29, "late"}}},
        {{"--scene", "runner", "--device", kNotchDevice}, 1, {{1, "notch"}}}}},
      {"samples", "2D", 4,
       {{{"--scene", "samples", "--size", "180x320", "--input", GoldenInput("samples")},
         3.5,
         {{0.5, "menu"}, {1.05, "pressed"}, {2, "runner"}, {3.5, "back"}}},
        {{"--scene", "samples", "--device", kNotchDevice}, 0.5, {{0.5, "notch"}}}}},
      {"controls", "3D", 1,
       {{{"--scene", "controls", "--size", "180x320", "--input", Src("assets/scenes/controls.input.txt")},
         22,
         {{4, "steps"}, {9.85, "jump"}, {15, "slope"}, {22, "arch"}}},
        {{"--scene", "controls", "--device", kNotchDevice, "--input", Src("assets/scenes/controls.input.txt")},
         4,
         {{4, "notch"}}}}},
      {"car", "3D", 1,
       {{{"--scene", "car", "--size", "180x320", "--input", Src("assets/scenes/car.input.txt")},
         15.5,
         {{1, "start"}, {4.4, "ramp"}, {12.6, "checkpoint"}, {15.5, "stopped"}}},
        {{"--scene", "car", "--device", kNotchDevice, "--input", Src("assets/scenes/car.input.txt")},
         4.4,
         {{4.4, "notch"}}}}},
      {"formations", "3D", 1,
       {{{"--scene", "formations", "--size", "180x320", "--input", GoldenInput("formations")},
         21.5,
         {{1.5, "box"}, {7.5, "hollow"}, {14.5, "radial"}, {21.5, "noise"}}},
        {{"--scene", "formations", "--device", kNotchDevice}, 1.5, {{1.5, "notch"}}}}},
      {"pointers", "3D", 1,
       {{{"--scene", "pointers", "--size", "180x320", "--input", Src("assets/scenes/pointers.input.txt")},
         5.6,
         {{1, "glide"}, {3.6, "drag"}, {5.6, "open"}}},
        {{"--scene", "pointers", "--device", kNotchDevice, "--input", Src("assets/scenes/pointers.input.txt")},
         3.6,
         {{3.6, "notch"}}}}},
  };
}

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Renders `run` headless into `dir` (one PNG per moment); the run's exit code and errors.
int Render(const ScriptedRun& run, int seed, const fs::path& dir, std::string* err,
           const std::vector<std::string>& extra = {}) {
  fs::create_directories(dir);
  std::vector<std::string> args = {"--headless", "--seconds", Num(run.seconds + 0.001)};
  // A recorded run brings its own frame time and seed among its options.
  if (run.dt > 0) args.insert(args.end(), {"--dt", Num(run.dt)});
  if (seed > 0) args.insert(args.end(), {"--seed", std::to_string(seed)});
  args.insert(args.end(), run.args.begin(), run.args.end());
  args.insert(args.end(), extra.begin(), extra.end());
  for (const Moment& m : run.moments) {
    args.push_back("--screenshot");
    args.push_back(Num(m.seconds) + ":" + (dir / (m.name + ".png")).string());
  }
  apptest::RunResult r = apptest::Colorgame(args);
  *err = r.err;
  return r.code;
}

std::string Mode() {
  const char* m = std::getenv("CG_GOLDEN_MODE");
  return m ? m : "";
}

// Renders a scene's runs and compares (or, by the mode, writes) its frames.
void CheckScene(const SceneGoldens& s) {
  const fs::path work = fs::temp_directory_path() / ("cg_golden_" + s.scene + "_" + std::to_string(::getpid()));
  struct Cleanup {
    fs::path p;
    ~Cleanup() { fs::remove_all(p); }
  } cleanup{work};
  const std::string mode = Mode();
  const fs::path goldenDir = kGoldens / s.scene, outDir = kOut / s.scene;
  fs::remove_all(outDir);  // pictures of an earlier failure would mislead
  std::set<std::string> rendered;
  for (const ScriptedRun& run : s.runs) {
    std::string err;
    ASSERT_EQ(Render(run, s.seed, work, &err), 0) << err;
    for (const Moment& m : run.moments) {
      rendered.insert(m.name + ".png");
      const std::string id = s.scene + "/" + m.name;
      golden::Image actual = golden::LoadPng((work / (m.name + ".png")).string());
      ASSERT_FALSE(actual.empty()) << id << ": the run left no frame at " << m.seconds << " s";
      const fs::path goldenPath = goldenDir / (m.name + ".png");
      golden::Image expected = golden::LoadPng(goldenPath.string());
      golden::Difference d = golden::Compare(expected, actual);
      if (d.matches()) continue;
      const std::string what = expected.empty() ? "new" : d.Describe();
      if (mode == "update") {
        fs::create_directories(goldenDir);
        ASSERT_TRUE(golden::SavePng(goldenPath.string(), actual)) << goldenPath;
        std::cout << "golden: written " << id << ": " << what << "\n";
        continue;
      }
      if (mode == "check") {
        std::cout << "golden: stale " << id << ": " << what << "\n";
        ADD_FAILURE() << id << " is stale";
        continue;
      }
      fs::create_directories(outDir);
      const std::string actualPath = (outDir / (m.name + ".actual.png")).string();
      const std::string diffPath = (outDir / (m.name + ".diff.png")).string();
      golden::SavePng(actualPath, actual);
      golden::SavePng(diffPath, golden::DiffImage(expected, actual));
      ADD_FAILURE() << id << " (" << m.seconds << " s) differs from " << goldenPath.string() << ": " << what
                    << "\n  actual: " << actualPath << "\n  diff:   " << diffPath
                    << "\n  (after an intended change: scripts/golden " << s.scene << ")";
    }
  }
  // Frames the table no longer renders.
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(goldenDir, ec)) {
    const std::string name = f.path().filename().string();
    if (f.path().extension() != ".png" || rendered.count(name)) continue;
    if (mode == "update") {
      fs::remove(f.path());
      std::cout << "golden: removed " << s.scene << "/" << name << " (no longer rendered)\n";
    } else {
      ADD_FAILURE() << s.scene << "/" << name << " is no longer rendered (scripts/golden " << s.scene
                    << " removes it)";
    }
  }
}

struct GoldenFrames : ::testing::TestWithParam<SceneGoldens> {};

TEST_P(GoldenFrames, MatchTheCheckedInFrames) { CheckScene(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenFrames, ::testing::ValuesIn(Table()),
                         [](const ::testing::TestParamInfo<SceneGoldens>& p) {
                           return std::string(p.param.kind) + "_" + p.param.scene;
                         });

// Golden tests made from recordings (scripts/golden --add): a folder whose
// play.input.txt starts with the recording's options and names its frames
// ("# frames at: 2 4.5"). One test for all of them, so a new folder needs no
// rebuild to be picked up.
std::vector<SceneGoldens> RecordedTable() {
  std::vector<SceneGoldens> out;
  std::set<std::string> fixed;
  for (const SceneGoldens& s : Table()) fixed.insert(s.scene);
  std::error_code ec;
  for (const auto& d : fs::directory_iterator(kGoldens, ec)) {
    const std::string name = d.path().filename().string();
    const fs::path script = d.path() / "play.input.txt";
    if (fixed.count(name) || !fs::is_regular_file(script)) continue;
    std::string why;
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = colorgame::ParseInputScript(text.str(), script.string(), &why);
    if (!parsed || parsed->recordedWith.empty()) continue;
    ScriptedRun run{parsed->recordedWith, 0, {}};
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("# frames at:", 0) != 0) continue;
      std::istringstream at(line.substr(12));
      for (double t; at >> t;) {
        run.moments.push_back({t, "at-" + Num(t) + "s"});
        run.seconds = std::max(run.seconds, t);
      }
    }
    // The recording's own --dt and --seed come with its options.
    run.dt = 0;
    run.args.insert(run.args.end(), {"--input", script.string()});
    out.push_back({name, "recorded", 0, {run}});
  }
  return out;
}

TEST(RecordedGoldens, MatchTheCheckedInFrames) {
  const char* only = std::getenv("CG_GOLDEN_ONLY");
  int checked = 0;
  for (const SceneGoldens& s : RecordedTable()) {
    if (only && s.scene != only) continue;
    SCOPED_TRACE(s.scene);
    if (s.runs[0].moments.empty()) {
      ADD_FAILURE() << "tests/golden/" << s.scene << "/play.input.txt names no frames ('# frames at: SECONDS ...')";
      continue;
    }
    CheckScene(s);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no recorded golden tests";
}

// The net must catch a small change: the Back button's arrow (well under 1 %
// of the frame) turned red in a copy of the pointer scene.
TEST(GoldenComparison, ReportsOneSmallObjectInAnotherColour) {
  const fs::path work = fs::temp_directory_path() / ("cg_golden_change_" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy(kSource / "assets", work / "assets", fs::copy_options::recursive);
  const fs::path scenePath = work / "assets/scenes/pointers.scene.json";
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(scenePath));
  nlohmann::json* back = apptest::FindObject(doc["objects"], "Back");
  ASSERT_NE(back, nullptr);
  nlohmann::json* icon = apptest::FindObject((*back)["children"], "Icon");
  ASSERT_NE(icon, nullptr);
  for (auto& c : (*icon)["components"])
    if (c["type"] == "Image") c["color"] = {1, 0.15, 0.1, 1};
  std::ofstream(scenePath) << doc.dump(1);

  const ScriptedRun run{{"--scene", "pointers", "--size", "180x320"}, 1, {{1, "glide"}}};
  std::string err;
  ASSERT_EQ(Render(run, 1, work / "plain", &err), 0) << err;
  ASSERT_EQ(Render(run, 1, work / "changed", &err, {"--assets", (work / "assets").string()}), 0) << err;
  golden::Image plain = golden::LoadPng((work / "plain/glide.png").string());
  golden::Image changed = golden::LoadPng((work / "changed/glide.png").string());
  golden::Difference d = golden::Compare(plain, changed);
  EXPECT_FALSE(d.matches()) << d.Describe();
  EXPECT_GT(d.changed, 0);
  EXPECT_LT(d.share(), 0.01) << "the change is one small object: " << d.Describe();
  // The diff picture marks exactly the changed pixels.
  golden::Image diff = golden::DiffImage(plain, changed);
  long red = 0;
  for (size_t i = 0; i < diff.rgb.size(); i += 3) red += diff.rgb[i] == 255 && diff.rgb[i + 1] == 0 && diff.rgb[i + 2] == 0;
  EXPECT_EQ(red, d.changed);
  // The same frame rendered again is identical: the goldens are deterministic.
  ASSERT_EQ(Render(run, 1, work / "again", &err), 0) << err;
  golden::Difference same = golden::Compare(plain, golden::LoadPng((work / "again/glide.png").string()));
  EXPECT_EQ(same.changed, 0) << same.Describe();
  EXPECT_EQ(same.maxDelta, 0);
  fs::remove_all(work);
}

TEST(GoldenComparison, ToleranceAndShareAreTheStatedOnes) {
  golden::Image a{100, 100, std::vector<uint8_t>(100 * 100 * 3, 100)};
  struct Case {
    int delta;
    int pixels;
    bool matches;
  } cases[] = {{golden::kChannelTolerance, 10000, true},  // within the tolerance everywhere
               {golden::kChannelTolerance + 1, 10, true},  // 0.1 % of the pixels
               {golden::kChannelTolerance + 1, 11, false}, {255, 1, true}, {255, 20, false}};
  for (const Case& c : cases) {
    golden::Image b = a;
    for (int i = 0; i < c.pixels; ++i) b.rgb[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>(100 + std::min(c.delta, 155));
    EXPECT_EQ(golden::Compare(a, b).matches(), c.matches) << c.delta << " on " << c.pixels;
  }
  golden::Image small{50, 100, std::vector<uint8_t>(50 * 100 * 3, 100)};
  EXPECT_FALSE(golden::Compare(a, small).matches()) << "another size never matches";
  EXPECT_FALSE(golden::Compare(golden::Image{}, a).matches()) << "a missing golden never matches";
}

}  // namespace
