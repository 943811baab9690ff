// CanvasHelper against the device profiles: safe-area anchors, rotation,
// desktop resizes, the first-registered watcher.
#include <gtest/gtest.h>

#include "engine/platform/DeviceProfile.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "helpers/Helpers/CanvasHelper.hpp"

namespace {

using eng::ScreenOrientation;
using eng::Vector2;
using SorvelLibrary::Helpers::CanvasHelper;

// Plain counters behind free functions, because the listeners are registered as function pointers
// and cannot capture the fixture.
int g_orientation = 0, g_resolution = 0;
void OnOrientation() { ++g_orientation; }
void OnResolution() { ++g_resolution; }

struct CanvasHelperTest : ::testing::Test {
  eng::Engine e;

  void SetUp() override {
    // CanvasHelper's static state outlives the engine of a single test, so leftovers from an
    // earlier test are cleared before this test's listeners are added.
    CanvasHelper::ResetStaticState();
    CanvasHelper::onOrientationChange.Add(&OnOrientation);
    CanvasHelper::onResolutionChange.Add(&OnResolution);
    g_orientation = g_resolution = 0;
  }
  void TearDown() override {
    // The fixture's engine is destroyed only after TearDown, so its canvases still exist here. The
    // device profile and screen size are global too and would otherwise carry over into later
    // tests.
    CanvasHelper::ResetStaticState();
    eng::Device::Clear();
    eng::Screen::SetSize(720, 1280);
  }
  // A canvas root with a CanvasHelper and, optionally, a "SafeArea" panel.
  CanvasHelper* MakeCanvas(const char* name, bool withSafeArea, Vector2 panelSize = {0, 0}) {
    eng::SceneObject* root = e.CreateObject(name);
    root->AddComponent<eng::RectTransform>();
    root->AddComponent<eng::Canvas>();
    if (withSafeArea) {
      // The panel is built before the CanvasHelper is added below, so the child is already in
      // place whenever the helper looks for it.
      eng::SceneObject* panel = e.CreateObject("SafeArea", &root->transform());
      auto* rt = panel->AddComponent<eng::RectTransform>();
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->sizeDelta = panelSize;
    }
    return root->AddComponent<CanvasHelper>();
  }
  // Only for canvases made with withSafeArea set: the result of Find is dereferenced unchecked.
  eng::RectTransform* Panel(CanvasHelper* h) {
    return h->transform().Find("SafeArea")->gameObject().GetComponent<eng::RectTransform>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Tick(1.0f / 60);
  }
  static void Phone() { eng::Device::Use(*eng::ParseDeviceProfile("phone-notch")); }
};

// Compares with a tolerance because the anchors are fractions of the screen, such as 96 / 2400 =
// 0.04.
void ExpectAnchors(eng::RectTransform* rt, Vector2 min, Vector2 max) {
  EXPECT_NEAR(rt->anchorMin.x, min.x, 1e-6);
  EXPECT_NEAR(rt->anchorMin.y, min.y, 1e-6);
  EXPECT_NEAR(rt->anchorMax.x, max.x, 1e-6);
  EXPECT_NEAR(rt->anchorMax.y, max.y, 1e-6);
}

TEST_F(CanvasHelperTest, NotchPhoneAnchorsThePanelToTheSafeArea) {
  Phone();
  ASSERT_EQ(eng::Screen::width(), 1080);
  ASSERT_EQ(eng::Screen::height(), 2400);
  CanvasHelper* h = MakeCanvas("Canvas", true);
  Frames(1);
  // The insets are 96 of 2400 pixels at each end, giving 0.04 and 0.96; the full width is usable,
  // so x runs from 0 to 1.
  ExpectAnchors(Panel(h), {0, 0.04f}, {1, 0.96f});
  // The first reading is only a baseline and does not count as a turn.
  EXPECT_EQ(g_orientation, 0);
  EXPECT_FALSE(CanvasHelper::isLandscape());
}

TEST_F(CanvasHelperTest, RotationRaisesTheEventOnceAndReappliesOnlyOnANewSafeAreaSize) {
  Phone();
  CanvasHelper* a = MakeCanvas("A", true);
  CanvasHelper* b = MakeCanvas("B", true);
  Frames(1);
  eng::Device::SetOrientation(ScreenOrientation::LandscapeLeft);
  Frames(3);
  // Three frames and two canvases still give one event, so it is raised neither per frame nor per
  // instance.
  EXPECT_EQ(g_orientation, 1);
  EXPECT_TRUE(CanvasHelper::isLandscape());
  // 2400 x 1080 with the notch on the left: both canvases re-applied within the frame.
  for (CanvasHelper* h : {a, b}) ExpectAnchors(Panel(h), {0.04f, 0}, {0.96f, 1});

  // Landscape left to right: same safe-area size, so the anchors stay as they are.
  Panel(a)->anchorMin = {0.5f, 0.5f};
  eng::Device::SetOrientation(ScreenOrientation::LandscapeRight);
  Frames(2);
  EXPECT_EQ(g_orientation, 2);
  // The 0.5 planted above is a marker: applying the safe area again would have written 0.04 over
  // it. The turn itself is still counted.
  EXPECT_EQ(Panel(a)->anchorMin, (Vector2{0.5f, 0.5f}));

  // A new safe area of another size is applied even without a turn.
  eng::Device::SetSafeArea(eng::Rect(0, 0, 2400, 1000));
  Frames(1);
  ExpectAnchors(Panel(a), {0, 0}, {1, 1000.0f / 1080});
  EXPECT_EQ(g_orientation, 2);
  EXPECT_EQ(g_resolution, 0) << "mobile platforms never watch the resolution";

  // A size change below the tolerance is no change.
  Panel(a)->anchorMin = {0.5f, 0.5f};
  eng::Device::SetSafeArea(eng::Rect(0, 0, 2400, 1000.000001f));
  Frames(1);
  EXPECT_EQ(Panel(a)->anchorMin, (Vector2{0.5f, 0.5f}));
}

TEST_F(CanvasHelperTest, DesktopResizeRaisesTheResolutionEventOnly) {
  eng::Screen::SetSize(1920, 1080);
  CanvasHelper* h = MakeCanvas("Canvas", true);
  // This frame records 1920 x 1080 as the size that later resizes are compared with.
  Frames(1);
  ExpectAnchors(Panel(h), {0, 0}, {1, 1});
  Panel(h)->anchorMax = {0.5f, 0.5f};
  eng::Screen::SetSize(800, 1200);
  Frames(3);
  EXPECT_EQ(g_resolution, 1);
  // The shape went from wide to tall, yet no orientation event comes on desktop; isLandscape still
  // follows the current width and height.
  EXPECT_EQ(g_orientation, 0);
  EXPECT_FALSE(CanvasHelper::isLandscape());
  EXPECT_EQ(Panel(h)->anchorMax, (Vector2{0.5f, 0.5f})) << "a resize does not re-apply the safe area";
  eng::Screen::SetSize(1000, 900);
  Frames(1);
  EXPECT_EQ(g_resolution, 2);
  EXPECT_TRUE(CanvasHelper::isLandscape());
}

TEST_F(CanvasHelperTest, OnlyTheFirstRegisteredInstanceWatches) {
  eng::Screen::SetSize(1920, 1080);
  CanvasHelper* first = MakeCanvas("First", false);
  CanvasHelper* second = MakeCanvas("Second", false);
  EXPECT_EQ(CanvasHelper::registeredCount(), 2u);
  Frames(1);
  // The second alone would not notice: while the first is disabled nobody watches.
  first->setEnabled(false);
  eng::Screen::SetSize(800, 600);
  Frames(2);
  EXPECT_EQ(g_resolution, 0);
  // A disabled instance keeps its place as the watcher, while a destroyed one gives it up. The
  // resize to 800 x 600 happened while nobody watched, but it is still reported, because the
  // successor compares with the shared last-seen size and not with one of its own.
  e.Destroy(&first->gameObject());
  Frames(2);
  EXPECT_EQ(CanvasHelper::registeredCount(), 1u);
  EXPECT_EQ(g_resolution, 1) << "the second one took over";
  (void)second;
}

TEST_F(CanvasHelperTest, SizeQueriesUseTheFirstInstanceAndPanel) {
  // With no instance registered there is no first entry to read, so both queries throw instead of
  // returning zero.
  EXPECT_THROW(CanvasHelper::GetCanvasSize(), std::out_of_range);
  EXPECT_THROW(CanvasHelper::GetSafeAreaSize(), std::out_of_range);
  CanvasHelper* plain = MakeCanvas("Plain", false);
  plain->GetComponent<eng::RectTransform>()->sizeDelta = {640, 480};
  EXPECT_EQ(CanvasHelper::GetSafeAreaSize(), (Vector2{640, 480})) << "no panel anywhere: the canvas size";
  MakeCanvas("WithPanel", true, {-20, -40});
  EXPECT_EQ(CanvasHelper::GetCanvasSize(), (Vector2{640, 480}));
  // The canvas size still comes from the first instance, but the safe-area size comes from the
  // first one that has a panel. It is the panel's raw sizeDelta, which is negative here because a
  // stretched panel stores its difference from the parent.
  EXPECT_EQ(CanvasHelper::GetSafeAreaSize(), (Vector2{-20, -40}));
}

TEST_F(CanvasHelperTest, LaterInstancesKeepTheFirstSeenValues) {
  Phone();
  MakeCanvas("First scene", true);
  Frames(1);
  e.NewScene("Second");  // the first canvas goes with its scene; the static state stays
  EXPECT_EQ(CanvasHelper::registeredCount(), 0u);
  eng::Device::SetOrientation(ScreenOrientation::LandscapeLeft);
  // Created after the turn, this instance never sees portrait itself. The event below can only
  // come from the portrait values kept in static state.
  CanvasHelper* later = MakeCanvas("Later", true);
  Frames(1);
  EXPECT_EQ(g_orientation, 1) << "compared with the values of the first instance of the run";
  ExpectAnchors(Panel(later), {0.04f, 0}, {0.96f, 1});
}

TEST(DeviceProfiles, BuiltInsCustomAndBadSpecs) {
  auto notch = eng::ParseDeviceProfile("phone-notch");
  ASSERT_TRUE(notch);
  EXPECT_TRUE(notch->mobile);
  EXPECT_EQ(notch->safeArea.y, 96);
  // The form is width x height, then the safe area as x, y, width, height: 102 + 2328 = 2430,
  // which leaves 102 of the 2532 rows above it.
  auto custom = eng::ParseDeviceProfile("1170x2532:0,102,1170,2328");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->height, 2532);
  EXPECT_EQ(custom->safeArea.height, 2328);
  EXPECT_FALSE(eng::ParseDeviceProfile("desktop")->mobile);
  // The cases are empty text, an unknown name, a well-formed 10x10, a missing height, a safe area
  // wider than the screen, one with three numbers, and a negative x.
  for (const char* bad : {"", "phone-x", "10x10", "100x", "200x300:0,0,300,300", "200x300:0,0,200", "200x300:-1,0,10,10"}) {
    // Declared inside the loop so that each bad spec has to supply its own message.
    std::string why;
    EXPECT_FALSE(eng::ParseDeviceProfile(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
  // Turning moves the insets with the device: asymmetric insets show it.
  eng::DeviceProfile p{"t", 100, 200, eng::Rect(0, 10, 100, 160), true};  // bottom 10, top 30
  struct Case {
    ScreenOrientation o;
    int w, h;
    eng::Rect safe;
  };
  // Upside down, the 30 top inset moves to the bottom, so y becomes 30. LandscapeLeft puts the
  // device's top on the left, so x is 30 and the 160 length becomes the width; LandscapeRight puts
  // the bottom there, so x is 10.
  for (const Case& c : {Case{ScreenOrientation::Portrait, 100, 200, eng::Rect(0, 10, 100, 160)},
                        Case{ScreenOrientation::PortraitUpsideDown, 100, 200, eng::Rect(0, 30, 100, 160)},
                        Case{ScreenOrientation::LandscapeLeft, 200, 100, eng::Rect(30, 0, 160, 100)},
                        Case{ScreenOrientation::LandscapeRight, 200, 100, eng::Rect(10, 0, 160, 100)}}) {
    int w = 0, h = 0;
    eng::Rect r;
    eng::DeviceScreenFor(p, c.o, &w, &h, &r);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(r.x, c.safe.x);
    EXPECT_EQ(r.y, c.safe.y);
    EXPECT_EQ(r.width, c.safe.width);
    EXPECT_EQ(r.height, c.safe.height);
  }
}

}  // namespace
