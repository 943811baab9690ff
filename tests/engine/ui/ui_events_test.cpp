#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/DrawGeometry.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/PointerEventData.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"

using namespace eng;

namespace {

struct PointerLog : Behaviour {
  CG_OBJECT(PointerLog)
 public:
  std::vector<std::string> calls;
  void OnPointerDown(PointerEventData&) override { calls.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { calls.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { calls.push_back("click"); }
};
CG_DEFINE_TYPE(PointerLog, Behaviour, "PointerLog") {}

int g_clicks = 0;
// The listener is a plain function without state of its own, so the count lives in a global.
void CountClick() { ++g_clicks; }

struct UiEvents : ::testing::Test {
  Engine e;
  SceneObject* canvasObj = nullptr;
  InputSystem* in = nullptr;
  void SetUp() override {
    Screen::SetSize(400, 400);
    g_clicks = 0;
    canvasObj = e.CreateObject("Canvas");
    canvasObj->AddComponent<RectTransform>();
    canvasObj->AddComponent<Canvas>();
    in = &e.System<InputSystem>();
  }
  void TearDown() override { Screen::SetSize(720, 1280); }
  // A w x h image centred at (x, y) screen pixels.
  Image* Box(const char* name, float x, float y, float w, float h, Transform* parent = nullptr) {
    auto* o = e.CreateObject(name, parent ? parent : &canvasObj->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {w, h};
    // With a parent, the anchors go to its centre, and x and y are offsets from there instead of
    // screen pixels.
    if (parent) {
      rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
      rt->setAnchoredPosition({x, y});
    } else {
      rt->setAnchoredPosition({x, y});
    }
    return o->AddComponent<Image>();
  }
  void Tap(float x, float y) {
    in->QueuePointerDown(x, y);
    e.Tick(1.0f / 60);
    in->QueuePointerUp(x, y);
    e.Tick(1.0f / 60);
  }
};

TEST_F(UiEvents, ButtonClicksWhenPressAndReleaseLandOnIt) {
  auto* b = Box("Play", 100, 100, 80, 40)->gameObject().AddComponent<Button>();
  b->onClick.Add(&CountClick);
  // The button covers x 60 to 140 and y 80 to 120.
  Tap(110, 105);
  EXPECT_EQ(g_clicks, 1);
  // Pressed on the button, released elsewhere: no click.
  in->QueuePointerDown(100, 100);
  e.Tick(1.0f / 60);
  in->QueuePointerUp(300, 300);
  e.Tick(1.0f / 60);
  EXPECT_EQ(g_clicks, 1);
  // Press and release in one frame still clicks; a switched-off button does not.
  in->QueuePointerTap(100, 100);
  e.Tick(1.0f / 60);
  e.Tick(1.0f / 60);
  EXPECT_EQ(g_clicks, 2);
  b->interactable = false;
  Tap(100, 100);
  EXPECT_EQ(g_clicks, 2);
}

// Back and Panel overlap at (200, 200), where the later sibling is on top. The icon there has no
// handler, so its events go up to the panel and the back gets none.
TEST_F(UiEvents, TopmostGraphicWinsAndChildGraphicsReportToTheirHandler) {
  Image* back = Box("Back", 200, 200, 300, 300);
  auto* backLog = back->gameObject().AddComponent<PointerLog>();
  Image* panel = Box("Panel", 200, 200, 100, 100);
  auto* panelLog = panel->gameObject().AddComponent<PointerLog>();
  Box("Icon", 0, 0, 40, 40, &panel->transform());  // a plain image on the panel
  Tap(200, 200);                                   // on the icon
  EXPECT_EQ(panelLog->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_TRUE(backLog->calls.empty());
  Tap(80, 80);  // only the back is there
  EXPECT_EQ(backLog->calls.size(), 3u);
  panel->raycastTarget = false;
  // The icon has to go too: it would still be hit and pass its events up to the panel.
  panel->transform().GetChild(0)->gameObject().SetActive(false);
  Tap(200, 200);  // the panel no longer takes hits
  EXPECT_EQ(panelLog->calls.size(), 3u);
  EXPECT_EQ(backLog->calls.size(), 6u);
}

TEST_F(UiEvents, RotatedElementsAreHitInsideTheirTurnedRectangle) {
  Image* bar = Box("Bar", 200, 200, 200, 20);
  // Turned by 90 degrees, the 200 x 20 bar covers x 190 to 210 and y 100 to 300. A test against
  // the unturned rectangle would swap both answers.
  bar->transform().setLocalEulerAngles({0, 0, 90});
  EXPECT_FALSE(UIEventSystem::IsPointerOverUI(e, {280, 200}));  // along the unturned bar
  EXPECT_TRUE(UIEventSystem::IsPointerOverUI(e, {200, 280}));
}

TEST_F(UiEvents, SliderClampsRoundsAndStretchesItsFill) {
  auto* so = Box("Slider", 200, 200, 200, 20)->gameObject().AddComponent<Slider>();
  auto* fillObj = e.CreateObject("Fill", &so->transform());
  auto* fill = fillObj->AddComponent<RectTransform>();
  so->fillRect = fill;
  std::vector<float> seen;
  // The lambda is passed as a plain function pointer and cannot capture, so it reaches the local
  // list through a static pointer that is set anew on each run.
  static std::vector<float>* sink = nullptr;
  sink = &seen;
  so->onValueChanged.Add(+[](float v) { sink->push_back(v); });
  so->minValue = 0;
  so->maxValue = 10;
  so->setValue(4);
  // 4 of 10 puts the right edge of the fill at 0.4 of the track.
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.4f);
  so->setValue(25);
  EXPECT_FLOAT_EQ(so->value(), 10);
  so->setValue(10);  // no change, no event
  so->wholeNumbers = true;
  so->setValue(2.6f);
  EXPECT_FLOAT_EQ(so->value(), 3);
  // NaN lands on the minimum, which is a change from 3 and so sends an event.
  so->setValue(std::nanf(""));
  EXPECT_FLOAT_EQ(so->value(), 0);
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 3, 0}));
  so->direction = Slider::Direction::RightToLeft;
  // Filling from the right, 7 of 10 covers 1 - 0.7 = 0.3 up to 1. The fill moves although no event
  // is sent.
  so->SetValueWithoutNotify(7);
  EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.3f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1);
  EXPECT_EQ(seen.size(), 4u);
  // A press on the track sets the value from where it lands.
  so->direction = Slider::Direction::LeftToRight;
  // The track starts at x 100 and is 200 wide, so (150 - 100) / 200 = 0.25 of 10 is 2.5, which
  // rounds up to 3.
  Tap(150, 200);
  EXPECT_FLOAT_EQ(so->value(), 3);  // a quarter along, rounded to a whole number
}

// A rounded fill sprite squeezed between anchors squares off at low values; a
// Filled fill spans the track and is cut, so its left end is drawn at the
// track's own scale (the sprite's left 5 % over the track's left 5 %).
TEST_F(UiEvents, AFilledFillSpansTheTrackAndIsCutAtLowValues) {
  auto* so = Box("Slider", 200, 200, 200, 20)->gameObject().AddComponent<Slider>();
  Image* fill = Box("Fill", 0, 0, 0, 0, &so->transform());
  auto* rt = fill->rectTransform();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {0, 1};  // as a stretched fill starts
  fill->imageType = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  so->fillRect = rt;
  so->setValue(0.05f);
  EXPECT_EQ(rt->anchorMin, (Vector2{0, 0}));
  EXPECT_EQ(rt->anchorMax, (Vector2{1, 1}));
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.05f);
  e.Tick(1.0f / 60);  // lays the canvas out
  LocalMesh m;
  BuildImageMesh(*fill, rt->rect(), {0, 0, 1, 1}, m);
  ASSERT_EQ(m.verts.size(), 4u);
  float x0 = 1e9f, x1 = -1e9f, u1 = 0, h = 0;
  for (const auto& v : m.verts) x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x), u1 = std::max(u1, v.uv.x);
  for (const auto& v : m.verts) h = std::max(h, std::fabs(v.pos.y - m.verts[0].pos.y));
  EXPECT_NEAR(x0, rt->rect().x, 1e-3f);  // from the track's left end
  EXPECT_NEAR(x1 - x0, 10, 1e-3f);
  EXPECT_NEAR(u1, 0.05f, 1e-5f);
  EXPECT_NEAR(h, 20, 1e-3f);
  // The whole track at the top value; a plain fill image still stretches.
  so->setValue(1);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
  fill->imageType = Image::Type::Simple;
  so->setValue(0.3f);
  EXPECT_FLOAT_EQ(rt->anchorMax.x, 0.3f);
}

// Each pointer keeps its own press: a finger holding one button does not
// swallow another finger's tap on a second one, and lets go on its own lift.
TEST_F(UiEvents, FingersPressAndClickButtonsEachOnTheirOwn) {
  auto* held = Box("Held", 100, 100, 80, 80)->gameObject().AddComponent<PointerLog>();
  auto* tapped = Box("Tapped", 300, 100, 80, 80)->gameObject().AddComponent<PointerLog>();
  using P = TouchPhase;
  in->QueueTouch(0, P::Began, 100, 100);  // the primary pointer
  e.Tick(1.0f / 60);
  in->QueueTouchTap(1, 300, 100);
  e.Tick(1.0f / 60);
  e.Tick(1.0f / 60);
  EXPECT_EQ(tapped->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(held->calls, (std::vector<std::string>{"down"}));
  in->QueueTouch(2, P::Began, 300, 100);  // a third finger goes down on it and slides off before lifting
  e.Tick(1.0f / 60);
  in->QueueTouch(2, P::Moved, 200, 300);
  in->QueueTouch(2, P::Ended, 200, 300);
  in->QueueTouch(0, P::Ended, 100, 100);
  e.Tick(1.0f / 60);
  EXPECT_EQ(tapped->calls, (std::vector<std::string>{"down", "up", "click", "down", "up"}));
  EXPECT_EQ(held->calls, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(UiEvents, AHeldPressDragsTheSliderUntilItLifts) {
  auto* so = Box("Slider", 200, 200, 200, 20)->gameObject().AddComponent<Slider>();
  so->maxValue = 10;
  in->QueuePointerDown(150, 200);
  e.Tick(0.016f);
  EXPECT_FLOAT_EQ(so->value(), 2.5f);
  in->QueuePointerMove(250, 260);  // off the track: the press still owns it
  e.Tick(0.016f);
  EXPECT_FLOAT_EQ(so->value(), 7.5f);
  in->QueuePointerMove(400, 200);
  e.Tick(0.016f);
  EXPECT_FLOAT_EQ(so->value(), 10);
  in->QueuePointerUp(400, 200);
  e.Tick(0.016f);
  // This point would give 1 if the slider still followed the pointer.
  in->QueuePointerMove(120, 200);  // a pointer moving without a press leaves it alone
  e.Tick(0.016f);
  EXPECT_FLOAT_EQ(so->value(), 10);
  // A press outside the slider does not grab it.
  in->QueuePointerDown(20, 20);
  e.Tick(0.016f);
  // This point would give 2.5, but the press began elsewhere, so the slider stays at 10.
  in->QueuePointerMove(150, 200);
  e.Tick(0.016f);
  EXPECT_FLOAT_EQ(so->value(), 10);
  in->QueuePointerUp(150, 200);
  e.Tick(0.016f);
}

}  // namespace
