// Device profiles on colorgame's command line and the orient / safe-area
// lines of input scripts, parsed and played headless on the widgets scene.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/GameRunner.hpp"
#include "app/runner/InputScript.hpp"
#include "app/runner/Options.hpp"
#include "engine/runtime/Screen.hpp"

namespace fs = std::filesystem;
using colorgame::InputEvent;

namespace {

// Each profile goes through the real command-line parser. An accepted one must yield the expected
// pixel size; a refused one must give exit code 2 and an error that names the option.
TEST(DeviceOptions, ProfilesSetTheSizeAndBadOnesAreRefused) {
  struct Case {
    const char* device;
    int code;  // -1: accepted
    int w, h;
  };
  // The custom form is a screen size followed by a rectangle of four numbers. 0,20,600,860 ends at
  // 20 + 860 = 880 and fits a height of 900, while a rectangle 700 wide does not fit a screen 600
  // wide.
  for (const Case& c : {Case{"phone-notch", -1, 1080, 2400}, Case{"desktop", -1, 1280, 720},
                        Case{"600x900:0,20,600,860", -1, 600, 900}, Case{"watch", 2, 0, 0},
                        Case{"600x900:0,0,700,900", 2, 0, 0}}) {
    SCOPED_TRACE(c.device);
    const char* argv[] = {"colorgame", "--device", c.device};
    std::ostringstream out, err;
    // Starts at the accepted value, so a parse that succeeds may leave it alone.
    int code = -1;
    auto o = colorgame::ParseOptions(3, argv, out, err, &code);
    EXPECT_EQ(code, c.code);
    if (c.code < 0) {
      ASSERT_TRUE(o);
      EXPECT_EQ(o->width, c.w);
      EXPECT_EQ(o->height, c.h);
    } else {
      EXPECT_NE(err.str().find("--device"), std::string::npos) << err.str();
    }
  }
}

TEST(DeviceScript, OrientAndSafeAreaLines) {
  std::string err;
  auto s = colorgame::ParseInputScript("1 orient landscape-left\n2 safe-area 0 10.5 2400 1000\n", "t.txt", &err);
  ASSERT_TRUE(s) << err;
  ASSERT_EQ(s->events.size(), 2u);
  EXPECT_EQ(s->events[0].kind, InputEvent::Kind::Orient);
  EXPECT_EQ(s->events[0].key, "landscape-left");
  EXPECT_EQ(s->events[1].kind, InputEvent::Kind::SafeArea);
  // Of the four numbers the second is y and the third is the width, and fractions are kept.
  EXPECT_FLOAT_EQ(s->events[1].y, 10.5f);
  EXPECT_FLOAT_EQ(s->events[1].w, 2400);
  // In order: an unknown orientation, none at all, three numbers instead of four, a zero width, a
  // negative x, and words in place of numbers.
  for (const char* bad : {"1 orient sideways", "1 orient", "1 safe-area 0 0 10", "1 safe-area 0 0 0 10",
                          "1 safe-area -1 0 10 10", "1 safe-area a b c d"}) {
    EXPECT_FALSE(colorgame::ParseInputScript(bad, "t.txt", &err)) << bad;
    EXPECT_NE(err.find("t.txt:1:"), std::string::npos) << err;
  }
}

// Gives each test a scratch folder and runs the game inside the test process. The process id in
// the folder's name keeps test processes running at the same time apart.
struct DeviceRun : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cg_device_run_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const char* n) const { return (dir / n).string(); }
  int Run(std::vector<std::string> args, std::string* errText = nullptr) {
    std::vector<const char*> argv{"colorgame"};
    // The pointers refer to the strings in args, which must stay unchanged until RunColorgame
    // returns.
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    int code = colorgame::RunColorgame(static_cast<int>(argv.size()), argv.data(), out, err);
    if (errText) *errText = err.str();
    return code;
  }
};

// The turn comes at 1 s, so the screenshots at 0.9 s and 1.4 s fall on either side of it and must
// have width and height swapped: 1080 x 2400, then 2400 x 1080.
TEST_F(DeviceRun, TheWidgetsSceneTurnsWithThePhone) {
  std::ofstream(dir / "turn.txt") << "0.5 tap @NextButton\n1 orient landscape-left\n";
  std::string err;
  ASSERT_EQ(Run({"--headless", "--scene", "scenes/widgets.scene.json", "--device", "phone-notch", "--seconds", "1.5",
                 "--input", Path("turn.txt"), "--log", Path("run.log"), "--screenshot", "0.9:" + Path("portrait.png"),
                 "--screenshot", "1.4:" + Path("landscape.png")},
                &err),
            0)
      << err;
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(stbi_info(Path("portrait.png").c_str(), &w, &h, &n));
  EXPECT_EQ(w, 1080);
  EXPECT_EQ(h, 2400);
  ASSERT_TRUE(stbi_info(Path("landscape.png").c_str(), &w, &h, &n));
  EXPECT_EQ(w, 2400);
  EXPECT_EQ(h, 1080);
  std::ifstream log(dir / "run.log");
  for (std::string l; std::getline(log, l);) EXPECT_EQ(l.find("ERROR"), std::string::npos) << l;
  // The run shares this process, so a mobile setting left in Screen would carry over into later
  // tests.
  EXPECT_FALSE(eng::Screen::isMobilePlatform()) << "the run leaves a desktop screen behind";
}

// Neither a run without a profile nor one with the desktop profile may use an orient line; both
// end with code 2.
TEST_F(DeviceRun, OrientationLinesNeedAMobileDevice) {
  std::ofstream(dir / "turn.txt") << "1 orient landscape-left\n";
  std::string err;
  EXPECT_EQ(Run({"--headless", "--frames", "1", "--input", Path("turn.txt")}, &err), 2);
  EXPECT_NE(err.find("need a mobile device profile"), std::string::npos) << err;
  EXPECT_EQ(Run({"--headless", "--frames", "1", "--device", "desktop", "--input", Path("turn.txt")}, &err), 2);
}

}  // namespace
