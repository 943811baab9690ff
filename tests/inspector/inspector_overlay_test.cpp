// The overlay without pixels: F1 opens it, presses over its windows are its
// own (the game reads none), presses elsewhere reach the game, and in pick
// mode a press selects what is drawn there. Field controls follow the registry.
#include <gtest/gtest.h>

#include "engine/input/Input.hpp"
#include "engine/inspector/FieldWidgets.hpp"
#include "engine/inspector/Inspector.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/math/Gradient.hpp"

using namespace eng;
using inspector::Widget;

namespace {

// Drives the debug overlay through queued input and engine ticks, with no pixels read. WidgetProbe
// registers fields of many kinds so that the first test can compare the control chosen for each.
// The Overlay fixture puts a full-screen button beneath the inspector, so whether a press reached
// the game shows twice: in the input state and in the click count. Input is queued first and takes
// effect with a later Tick, so each step queues, ticks, then looks. The frame history is tested
// alone, without an engine.
enum class Mood { Calm = 0, Angry = 1 };

}  // namespace
CG_ENUM_NAMES(Mood, {"Calm", Mood::Calm}, {"Angry", Mood::Angry});

namespace {

class WidgetProbe : public Behaviour {
  CG_OBJECT(WidgetProbe)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0, share = 0;
  Vector3 offset;
  Color tint;
  Mood mood = Mood::Calm;
  std::string label;
  Ref<SceneObject> target;
  std::vector<float> weights;
  Gradient ramp;
};
CG_DEFINE_TYPE(WidgetProbe, Behaviour, "InspectorWidgetProbe") {
  b.field("flag", &WidgetProbe::flag);
  b.field("count", &WidgetProbe::count);
  b.field("speed", &WidgetProbe::speed);
  // The header is set on the builder before the field and lands on the field that follows. The
  // range is what turns a float into a slider: speed is a float too, but without a range it gets
  // the plain number control.
  b.header("Mix").field("share", &WidgetProbe::share).range(0, 1).tooltip("How much");
  b.field("offset", &WidgetProbe::offset);
  b.field("tint", &WidgetProbe::tint);
  b.field("mood", &WidgetProbe::mood);
  b.field("label", &WidgetProbe::label);
  b.field("target", &WidgetProbe::target);
  b.field("weights", &WidgetProbe::weights);
  // A type with no control of its own falls back to Raw.
  b.field("ramp", &WidgetProbe::ramp);
}

TEST(FieldWidgets, TheControlFollowsWhatTheFieldHolds) {
  const TypeInfo& t = WidgetProbe::StaticType();
  const std::pair<const char*, Widget> cases[] = {
      {"flag", Widget::Toggle},   {"count", Widget::Integer}, {"speed", Widget::Number},
      {"share", Widget::Slider},  {"offset", Widget::Vector}, {"tint", Widget::Colour},
      {"mood", Widget::Enum},     {"label", Widget::Text},    {"target", Widget::Reference},
      {"weights", Widget::List},  {"ramp", Widget::Raw},
  };
  for (const auto& [name, want] : cases) {
    const FieldBase* f = t.findField(name);
    // Stops the test here for a name that is not registered, since the pointer is dereferenced
    // next.
    ASSERT_NE(f, nullptr) << name;
    // Comparing names instead of enum values makes a failure print a readable word.
    EXPECT_EQ(inspector::WidgetName(inspector::WidgetFor(*f)), inspector::WidgetName(want)) << name;
  }
  const FieldDisplay& share = t.findField("share")->display();
  EXPECT_EQ(share.header, "Mix");
  EXPECT_EQ(share.tooltip, "How much");
  EXPECT_TRUE(share.hasRange);
  EXPECT_DOUBLE_EQ(share.max, 1);
  EXPECT_TRUE(t.findField("offset")->display().header.empty());  // a header marks one field only
  EXPECT_EQ(inspector::ReferencedType(*t.findField("target")), &SceneObject::StaticType());
}

// A global because the button's listener is a plain function; SetUp zeroes it, so counts do not
// carry over between tests.
int g_clicks = 0;
void CountClick() { ++g_clicks; }

// A full-screen game button under the overlay.
struct Overlay : ::testing::Test {
  Engine e;
  inspector::InspectorSystem* insp = nullptr;
  void SetUp() override {
    Screen::SetSize(720, 1280);
    g_clicks = 0;
    SceneObject* root = e.CreateObject("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    SceneObject* b = e.CreateObject("Game Button", &root->transform());
    auto* rt = b->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the button over the whole canvas, so
    // a press anywhere on the screen would hit it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    b->AddComponent<Image>();
    b->AddComponent<Button>()->onClick.Add(&CountClick);
    insp = &e.System<inspector::InspectorSystem>();
    e.Tick(0.02f);
  }
  InputSystem& in() { return e.System<InputSystem>(); }
  // Ticks twice, so a test looks one full frame after the one that took the key.
  void Key(const char* k) {
    in().QueueKeyPress(k);
    e.Tick(0.02f);
    e.Tick(0.02f);
  }
  // Pressed for a frame, released the next, by the mouse and by a finger;
  // whether the game saw anything of either (press, release, touch).
  bool GameSeesPress(Vector2 at) {
    bool seen = false;
    // One call makes two presses, so a button that gets both counts two clicks, not one.
    for (bool finger : {false, true}) {
      finger ? in().QueueTouch(0, TouchPhase::Began, at.x, at.y) : in().QueuePointerDown(at.x, at.y);
      e.Tick(0.02f);
      seen |= in().pointerPressed() || in().touchCount() > 0;
      finger ? in().QueueTouch(0, TouchPhase::Ended, at.x, at.y) : in().QueuePointerUp(at.x, at.y);
      e.Tick(0.02f);
      // The release is checked apart from the press: a swallowed press whose release still came
      // through counts as seen.
      seen |= in().pointerReleased() || in().touchCount() > 0;
    }
    return seen;
  }
};

TEST_F(Overlay, F1OpensItAndPressesOverItsWindowsAreItsOwn) {
  EXPECT_FALSE(insp->open());
  EXPECT_TRUE(GameSeesPress({600, 100}));
  EXPECT_EQ(g_clicks, 2);
  Key("f1");
  ASSERT_TRUE(insp->open());
  // The hierarchy window sits in the top-left corner.
  const Vector2 overWindow{40, 1280 - 60};
  // Y grows upwards, so 1280 - 60 lies 60 pixels below the top edge. Asserted first, because the
  // next check says nothing unless a window is really there.
  ASSERT_TRUE(insp->Covers(overWindow));
  EXPECT_FALSE(GameSeesPress(overWindow));
  EXPECT_EQ(g_clicks, 2);  // the button under the window got nothing
  // Elsewhere the game plays on.
  const Vector2 clear{700, 640};
  ASSERT_FALSE(insp->Covers(clear));
  EXPECT_TRUE(GameSeesPress(clear));
  EXPECT_EQ(g_clicks, 4);
  Key("f1");
  EXPECT_FALSE(insp->open());
  // The same spot that was swallowed a moment ago reaches the game again once the overlay is
  // closed.
  EXPECT_TRUE(GameSeesPress(overWindow));
}

TEST_F(Overlay, TheWheelAndTheOtherButtonsOverItsWindowsAreItsOwn) {
  Key("f1");
  const Vector2 overWindow{40, 1280 - 60}, clear{700, 640};
  ASSERT_TRUE(insp->Covers(overWindow));
  for (const Vector2 at : {overWindow, clear}) {
    SCOPED_TRACE(at == clear ? "elsewhere" : "over a window");
    // Clicks, holds, releases and the wheel all follow this one flag: the game gets everything at
    // the clear spot and nothing over a window.
    const bool game = at == clear;
    in().QueuePointerMove(at.x, at.y);
    in().QueueScroll(0, -1);
    in().QueueMouseButton(1, true, at.x, at.y);
    in().QueueMouseButton(2, true, at.x, at.y);
    e.Tick(0.02f);
    EXPECT_EQ(Input::mouseScrollDelta().y, game ? -1 : 0);
    EXPECT_EQ(Input::GetMouseButtonDown(1), game);
    EXPECT_EQ(Input::GetMouseButton(2), game);
    in().QueueMouseButton(1, false, at.x, at.y);
    in().QueueMouseButton(2, false, at.x, at.y);
    e.Tick(0.02f);
    EXPECT_EQ(Input::GetMouseButtonUp(1), game);
    // The wheel is queued once, before the first tick, so by the second even the raw delta must be
    // back to zero.
    EXPECT_EQ(in().raw().scroll.y, 0);
  }
}

TEST_F(Overlay, PickModeSelectsWhatIsDrawnAndTheGameSeesNothing) {
  Key("f1");
  insp->SetPicking(true);
  const Vector2 clear{700, 640};
  // With picking off, a press at this same spot clicks the button, so here it is pick mode that
  // holds back both the mouse and the finger.
  EXPECT_FALSE(GameSeesPress(clear));
  EXPECT_EQ(g_clicks, 0);
  ASSERT_NE(insp->selected(), nullptr);
  EXPECT_EQ(insp->selected()->name(), "Game Button");
}

TEST_F(Overlay, ClosedItBeginsNoImGuiFrameAndCoversNothing) {
  const int before = insp->imguiFrames();
  for (int i = 0; i < 5; ++i) e.Tick(0.02f);
  EXPECT_EQ(insp->imguiFrames(), before);
  Key("f1");
  EXPECT_GT(insp->imguiFrames(), before);
  Key("f1");
  // Read after the key's own ticks, so frames begun while the overlay was closing are not counted
  // against it.
  const int closed = insp->imguiFrames();
  for (int i = 0; i < 5; ++i) e.Tick(0.02f);
  EXPECT_EQ(insp->imguiFrames(), closed);
  EXPECT_FALSE(insp->Covers({40, 1280 - 60}));  // last open frame's windows are gone
  EXPECT_FALSE(insp->history().size() == 0);    // the profiler's history goes on meanwhile
}

TEST_F(Overlay, ErrorsWhileClosedWaitForTheLogPanel) {
  {
    // The inner block ends the capture before the checks. The overlay's log must receive the lines
    // even while a capture is active.
    LogCapture quiet;
    Log::Warning("a warning is no badge");
    Log::Error("Sprite 'Coin': no texture");
    Log::Error("Sprite 'Gem': no texture");
  }
  EXPECT_EQ(insp->log().unseenErrors(), 2);
  Key("f1");
  EXPECT_EQ(insp->log().unseenErrors(), 2) << "the badge stays until the panel is open";
  insp->ShowLog(true);
  e.Tick(0.02f);
  EXPECT_EQ(insp->log().unseenErrors(), 0);
  // At least three, not exactly: the engine may have logged lines of its own. The newest is
  // therefore found from the end.
  ASSERT_GE(insp->log().size(), 3u);
  EXPECT_EQ(insp->log().at(insp->log().size() - 1).text, "Sprite 'Gem': no texture");
}

TEST(FrameHistory, KeepsTheLastFramesOldestFirst) {
  inspector::FrameHistory h;
  for (size_t i = 0; i < inspector::FrameHistory::kFrames + 5; ++i) {
    inspector::FrameSample s;
    s.frameMs = static_cast<double>(i);
    h.Add(s);
  }
  EXPECT_EQ(h.size(), inspector::FrameHistory::kFrames);
  // Samples are numbered from 0 and five more are added than fit, so 0 to 4 are dropped and 5 is
  // the oldest left.
  EXPECT_EQ(h.at(0).frameMs, 5);
  EXPECT_EQ(h.last().frameMs, inspector::FrameHistory::kFrames + 4);
}

}  // namespace
