// The widgets scene from assets/, played through the engine's frame loop on a
// notch phone: the demo controllers, real pointer and key input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/SceneFile.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DeviceProfile.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "helpers/Helpers/CanvasHelper.hpp"
#include "samples/Demo/TemplatesDemo.hpp"
#include "widgets/ProgressBar.hpp"

namespace {

// Plays the widgets scene in a real engine on a simulated notch phone and checks what the demo
// widgets show after a counted number of frames. SetUp picks the device, builds the engine and
// loads the scene; the tests then alternate between queueing input, ticking frames at 1/60 s and
// reading components looked up by object name. Canvas helper state, device profile and screen size
// live outside the engine, so TearDown restores them for the next test.
struct WidgetsScene : ::testing::Test {
  eng::LogCapture log;
  std::unique_ptr<eng::Engine> e;
  eng::InputSystem* in = nullptr;

  void SetUp() override {
    SorvelLibrary::Helpers::CanvasHelper::ResetStaticState();
    const std::string assets = std::string(CG_SOURCE_DIR) + "/assets";
    eng::AssetDatabase::SetDefaultRoot(assets);
    ASSERT_TRUE(eng::Project::Current().Load(assets + "/project.json"));
    eng::Device::Use(*eng::ParseDeviceProfile("phone-notch"));
    e = std::make_unique<eng::Engine>();
    eng::InstallSceneFileLoader(*e);
    eng::Project::Current().Apply(*e);
    eng::InstallSceneFileLoader(*e);
    in = &e->System<eng::InputSystem>();
    // Stays -1 when no entry matches, which the assertion below turns into a clear failure before
    // the index is used.
    int index = -1;
    for (size_t i = 0; i < e->buildList().size(); ++i)
      if (e->buildList()[i] == "scenes/widgets.scene.json") index = static_cast<int>(i);
    ASSERT_GE(index, 0) << "the widgets scene is in the build list";
    // The result is kept so that the captured log lines can be reported as failures first;
    // asserting here directly would end SetUp without saying why the load failed.
    const bool loaded = e->LoadSceneNow(index).ok;
    for (const auto& l : log.lines())
      if (!loaded) ADD_FAILURE() << l.text;
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
    e.reset();
    SorvelLibrary::Helpers::CanvasHelper::ResetStaticState();
    eng::Device::Clear();
    eng::Screen::SetSize(720, 1280);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e->Tick(1.0f / 60);
  }
  // Gives null both for a missing object and for an object without that component.
  template <class T>
  T* Get(const char* name) {
    eng::SceneObject* o = e->Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Averages two opposite corners. The named object must exist and have a RectTransform, as the
  // lookup is dereferenced unchecked.
  eng::Vector2 Centre(const char* name) {
    eng::Vector3 c[4];
    Get<eng::RectTransform>(name)->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  // Press and release go into separate frames, so each tap also advances the scene by two frames.
  void Tap(const char* name) {
    eng::Vector2 p = Centre(name);
    in->QueuePointerDown(p.x, p.y);
    Frames(1);
    in->QueuePointerUp(p.x, p.y);
    Frames(1);
  }
};

TEST_F(WidgetsScene, FillsWrapsAndStepsFromKeysAndButtons) {
  Frames(1);
  auto* panel = Get<eng::RectTransform>("SafeArea");
  EXPECT_NEAR(panel->anchorMin.y, 0.04f, 1e-6);
  EXPECT_NEAR(panel->anchorMax.y, 0.96f, 1e-6);
  auto* bar = Get<ProgressBar>("ProgressBar");
  auto* reversed = Get<ProgressBar>("ReversedBar");
  auto* circle = Get<ProgressCircle>("ProgressCircle");
  auto* dots = Get<ProgressDots>("ProgressDots");
  ASSERT_TRUE(bar && reversed && circle && dots);
  EXPECT_EQ(dots->dots().size(), 5u);

  // With the frame above this makes 500, about 8.33 s, and the fills stand at one half: roughly
  // 0.001 per frame.
  Frames(499);
  EXPECT_NEAR(bar->fillValue(), 0.5f, 0.002f);
  EXPECT_NEAR(circle->fillValue(), 0.5f, 0.002f);
  EXPECT_NEAR(reversed->fillValue(), 0.5f, 0.002f);
  EXPECT_EQ(Get<eng::Text>("Units")->text, "50%");

  in->QueueKeyPress("right");
  Frames(2);
  EXPECT_EQ(dots->currentDot(), 1);
  Tap("NextButton");
  Tap("NextButton");
  EXPECT_EQ(dots->currentDot(), 3);
  // Pressed and released by hand instead of through Tap, so the scale can be read while the button
  // is held.
  eng::Vector2 prev = Centre("PreviousButton");
  in->QueuePointerDown(prev.x, prev.y);
  Frames(1);
  EXPECT_NEAR(Get<eng::RectTransform>("PreviousButton")->transform().localScale().x, 0.9f, 1e-6) << "press feedback";
  in->QueuePointerUp(prev.x, prev.y);
  Frames(1);
  EXPECT_EQ(dots->currentDot(), 2);
  in->QueueKeyPress("left");
  Frames(2);
  EXPECT_EQ(dots->currentDot(), 1);

  // Past the end: the bar starts again, the circle stays full.
  Frames(600);
  // About 1110 frames have run by now; at 0.001 per frame that is 1.11, which wraps to about 0.11.
  EXPECT_LT(bar->fillValue(), 0.2f);
  EXPECT_GT(bar->fillValue(), 0.05f);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
  EXPECT_EQ(log.count(eng::LogLevel::Warning, ""), 0);
}

TEST_F(WidgetsScene, TurningThePhoneRefitsTheSafeArea) {
  int turns = 0;
  static int* counter = nullptr;
  // The handler is a plain function pointer and cannot capture, so it reaches the local count
  // through this static, repointed on each run.
  counter = &turns;
  SorvelLibrary::Helpers::CanvasHelper::onOrientationChange.Add(+[] { ++*counter; });
  Frames(2);
  eng::Device::SetOrientation(eng::ScreenOrientation::LandscapeLeft);
  Frames(2);
  EXPECT_EQ(turns, 1);
  EXPECT_TRUE(SorvelLibrary::Helpers::CanvasHelper::isLandscape());
  auto* panel = Get<eng::RectTransform>("SafeArea");
  // The insets have moved from the vertical anchors, where portrait has them, to the horizontal
  // ones.
  EXPECT_NEAR(panel->anchorMin.x, 0.04f, 1e-6);
  EXPECT_NEAR(panel->anchorMax.x, 0.96f, 1e-6);
  EXPECT_NEAR(panel->anchorMin.y, 0, 1e-6);
}

}  // namespace
