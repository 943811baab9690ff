// Axes and buttons from a configured table: ramps, gravity, snapping, dead
// zone, and the project file's "inputAxes" with bad entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/assets/InputAxes.hpp"
#include "engine/assets/Project.hpp"
#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

namespace {
// Builds an axis with two keys on each side, so a test can switch to the alternative key. Rates
// are per second: sensitivity moves the value towards a held key, gravity moves it back to 0 after
// release.
InputAxis Axis(float sensitivity, float gravity, bool snap, float deadZone = 0) {
  InputAxis a;
  a.name = "Steer";
  a.negative = {"left", "a"};
  a.positive = {"right", "d"};
  a.sensitivity = sensitivity;
  a.gravity = gravity;
  a.snap = snap;
  a.deadZone = deadZone;
  return a;
}
}  // namespace

TEST(InputAxes, RampGravityAndSnapThroughZero) {
  for (bool snap : {true, false}) {
    SCOPED_TRACE(snap);
    Engine e;
    auto& in = e.System<InputSystem>();
    // Sensitivity 2 and gravity 4 differ so that a mix-up of the two rates would show: 0.2 a tick
    // while pressed, 0.4 a tick after release.
    in.SetAxes({Axis(2, 4, snap)});
    in.QueueKeyDown("d");
    e.Tick(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Steer"), 1);
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.2f, 1e-5);  // sensitivity 2/s
    for (int i = 0; i < 3; ++i) e.Tick(0.1f);
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.8f, 1e-5);
    // Four ticks gave 0.8; five more would reach 1.8 without the clamp.
    for (int i = 0; i < 5; ++i) e.Tick(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Steer"), 1);  // clamped at the pressed value
    in.QueueKeyUp("d");
    e.Tick(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Steer"), 0);
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.6f, 1e-5);  // gravity 4/s
    // 0.6 falls to 0.2, and the next 0.4 would overshoot to -0.2 if it did not stop at 0.
    e.Tick(0.1f);
    e.Tick(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Steer"), 0);  // and rests at 0, not below
    in.QueueKeyDown("right");                     // the alternative key
    for (int i = 0; i < 3; ++i) e.Tick(0.1f);
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.6f, 1e-5);
    // Both events land in the same tick, so no frame of gravity comes between and the value is
    // still 0.6 when the direction flips.
    in.QueueKeyUp("right");
    in.QueueKeyDown("left");
    e.Tick(0.1f);
    e.Tick(0.1f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Steer"), -1);
    if (snap)
      EXPECT_NEAR(Input::GetAxis("Steer"), -0.4f, 1e-5);  // 0, then two steps of 0.2
    else
      EXPECT_NEAR(Input::GetAxis("Steer"), 0.2f, 1e-5);  // 0.6 - 2 * 0.2
  }
}

// The dead zone hides the value but does not stop the ramp behind it, and it does not rescale what
// passes: after 0.3 s the axis reads -0.3, not a value measured from the 0.25 edge.
TEST(InputAxes, DeadZoneReadsZeroButRawDoesNot) {
  Engine e;
  auto& in = e.System<InputSystem>();
  in.SetAxes({Axis(1, 1, true, 0.25f)});
  in.QueueKeyDown("a");
  e.Tick(0.2f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Steer"), -1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Steer"), 0);  // -0.2 is inside the dead zone
  e.Tick(0.1f);
  EXPECT_NEAR(Input::GetAxis("Steer"), -0.3f, 1e-5);
  // Unknown names read as 0 and false.
  EXPECT_FLOAT_EQ(Input::GetAxis("Nope"), 0);
  EXPECT_FALSE(Input::GetButtonDown("Nope"));
}

TEST(InputAxes, ButtonsReadPositiveKeysAndThePointer) {
  Engine e;
  auto& in = e.System<InputSystem>();
  InputAxis fire;
  fire.name = "Shoot";
  fire.positive = {"k", "pointer"};
  fire.negative = {"j"};
  in.SetAxes({fire});
  in.QueueKeyPress("j");  // a negative key is not the button
  e.Tick(0.016f);
  EXPECT_FALSE(Input::GetButtonDown("shoot"));
  in.QueueKeyDown("k");
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetButtonDown("Shoot"));
  EXPECT_TRUE(Input::GetButton("Shoot"));
  // Up and down can both be true in one frame, because the two come from different keys of the
  // same button: k is released while the pointer goes down.
  in.QueueKeyUp("k");
  in.QueuePointerTap(1, 1);
  e.Tick(0.016f);
  EXPECT_TRUE(Input::GetButtonUp("Shoot"));
  EXPECT_TRUE(Input::GetButtonDown("Shoot"));
}

TEST(InputAxes, TheDefaultTableIsTheBuiltInOne) {
  Engine e;
  Project::Current().inputAxes = DefaultInputAxes();
  auto& in = e.System<InputSystem>();
  ASSERT_GE(in.axes().size(), 3u);
  in.QueueKeyDown("w");
  in.QueueKeyPress("space");
  e.Tick(0.1f);
  // One tick of 0.1 s gives 0.3, so the built-in Vertical axis ramps at 3 per second.
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.3f, 1e-5);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
}

TEST(InputAxes, TheProjectFileConfiguresThemAndSkipsBadEntries) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("cg_input_axes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // In nlohmann's braces a list made up of pairs that start with a string becomes an object, and
  // other lists become arrays. So {{"name", "Dash"}} is an object while {"space", 3} is an array
  // of two.
  nlohmann::json doc = {
      {"buildList", {"a.scene.json"}},
      {"inputAxes",
       nlohmann::json::array({
           {{"name", "Horizontal"}, {"negative", {"q"}}, {"positive", {"e", "RIGHT"}}, {"sensitivity", 10}},
           {{"name", "Vertical"}, {"positive", {"w"}}, {"gravity", -1}},   // bad: negative rate
           {{"name", "Jump"}, {"positive", {"space", 3}}},                 // bad: a key that is not a name
           {{"positive", {"x"}}},                                          // bad: no name
           {{"name", "Horizontal"}, {"positive", {"z"}}},                  // bad: twice
           {{"name", "Dash"}},                                             // bad: no keys
           "Fire1",                                                        // bad: not an object
           {{"name", "Fire1"}, {"positive", {"pointer"}}, {"snapp", true}},  // unknown field: kept
       })}};
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load reads it.
  std::ofstream(dir / "project.json") << doc.dump();
  LogCapture log;
  Project saved = Project::Current();
  ASSERT_TRUE(Project::Current().Load((dir / "project.json").string()));
  // Copied out, because the project is put back before the table is checked.
  std::vector<InputAxis> axes = Project::Current().inputAxes;
  EXPECT_EQ(Project::Current().buildList, std::vector<std::string>{"a.scene.json"});  // the rest still loads
  {
    Engine e;
    auto& in = e.System<InputSystem>();  // takes the project's table
    in.QueueKeyDown("right");
    in.QueueKeyDown("w");
    e.Tick(0.05f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);  // its entry was dropped
  }
  Project::Current() = saved;
  fs::remove_all(dir);

  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].name, "Horizontal");
  EXPECT_EQ(axes[0].positive, (std::vector<std::string>{"e", "right"}));
  EXPECT_EQ(axes[1].name, "Fire1");
  // The index in a message is the entry's place in the file, not in the kept table: Fire1 is entry
  // 7 but axes[1]. Entries 1 to 6 give one error each.
  EXPECT_EQ(log.count(LogLevel::Error, "inputAxes[1].gravity"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "inputAxes[2].positive[1]"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "inputAxes[3].name"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "inputAxes[4].name: 'Horizontal' is already defined"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "inputAxes[5]: 'Dash' has no keys"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "inputAxes[6]: expected an object"), 1);
  EXPECT_EQ(log.count(LogLevel::Warning, "inputAxes[7].snapp: unknown field"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 6);
}

TEST(InputAxes, ATableThatIsNotAnArrayKeepsTheDefaults) {
  LogCapture log;
  std::vector<InputAxis> axes = DefaultInputAxes();
  // The vector is passed in holding the defaults, and a rejected table leaves its size alone.
  EXPECT_FALSE(ParseInputAxes(nlohmann::json{{"Horizontal", 1}}, "p.json", axes));
  EXPECT_EQ(axes.size(), DefaultInputAxes().size());
  EXPECT_EQ(log.count(LogLevel::Error, "p.json: inputAxes: expected an array"), 1);
}

TEST(InputAxes, TheShippedProjectSpellsOutTheDefaults) {
  LogCapture log;
  Project saved = Project::Current();
  ASSERT_TRUE(Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json"));
  std::vector<InputAxis> shipped = Project::Current().inputAxes;
  // Put back at once, so a mismatch below does not leave the shipped project current for later
  // tests.
  Project::Current() = saved;
  const auto& defaults = DefaultInputAxes();
  ASSERT_EQ(shipped.size(), defaults.size());
  for (size_t i = 0; i < shipped.size(); ++i) {
    SCOPED_TRACE(shipped[i].name);
    EXPECT_EQ(shipped[i].name, defaults[i].name);
    EXPECT_EQ(shipped[i].negative, defaults[i].negative);
    EXPECT_EQ(shipped[i].positive, defaults[i].positive);
    EXPECT_EQ(shipped[i].sensitivity, defaults[i].sensitivity);
    EXPECT_EQ(shipped[i].gravity, defaults[i].gravity);
  }
  EXPECT_EQ(log.count(LogLevel::Warning, ""), 0);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
}
