// UIButton driven by the UI event system from queued pointer input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "widgets/UIButton.hpp"

namespace {

using eng::Vector3;

// Records each event with the button and the scale the handler saw.
struct Recorder {
  // The three lists grow together in Note, so index i in each describes the same event.
  std::vector<std::string> events;
  std::vector<UIButton*> senders;
  std::vector<Vector3> scales;
  UIButton* removeOnDown = nullptr;
  void Down(UIButton* b) {
    Note("down", b);
    // Runs while the down event of that same button is being raised, so its handler list changes
    // in mid-dispatch. Only Down is detached; Up and Click stay subscribed.
    if (removeOnDown) removeOnDown->OnMouseDown.Remove(this, &Recorder::Down);
  }
  void Up(UIButton* b) { Note("up", b); }
  void Click(UIButton* b) { Note("click", b); }
  void Note(const char* what, UIButton* b) {
    events.emplace_back(what);
    senders.push_back(b);
    // Stored by value: later writes to the button's scale must not alter what was recorded.
    scales.push_back(b->transform().localScale());
  }
  void Listen(UIButton* b) {
    b->OnMouseDown.Add(this, &Recorder::Down);
    b->OnMouseUp.Add(this, &Recorder::Up);
    b->OnMouseClick.Add(this, &Recorder::Click);
  }
};

struct ButtonTest : ::testing::Test {
  eng::Engine e;
  eng::SceneObject* canvas = nullptr;
  eng::InputSystem* in = nullptr;
  Recorder rec;

  void SetUp() override {
    // Pointer positions are in screen units, so the size is fixed to hold the buttons used here,
    // at x 60, 200 and 340.
    eng::Screen::SetSize(400, 400);
    canvas = e.CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
    in = &e.System<eng::InputSystem>();
  }
  // The screen size is static and outlasts the fixture, so it is set again for the tests that
  // follow.
  void TearDown() override { eng::Screen::SetSize(720, 1280); }

  // A 100 x 100 image button centred at (x, 200); the fields are set before its creation step, as a scene file does.
  UIButton* Make(float x, bool scaleFx, float ratio = 0.9f, Vector3 scale = {1, 1, 1}) {
    eng::SceneObject* o = e.CreateObject("Button", &canvas->transform());
    o->SetActive(false);
    auto* rt = o->AddComponent<eng::RectTransform>();
    // Both anchors in one corner make the anchored position an offset from it. With x = 200 the
    // button spans 150 to 250.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {100, 100};
    rt->setAnchoredPosition({x, 200});
    // Must come before the activation below, because the button remembers the scale it has at its
    // creation step.
    o->transform().setLocalScale(scale);
    o->AddComponent<eng::Image>();
    auto* b = o->AddComponent<UIButton>();
    b->scaleFx = scaleFx;
    b->scaleRatio = ratio;
    o->SetActive(true);
    rec.Listen(b);
    return b;
  }
  // Queued input reaches the buttons during a tick, so Down and Up each run one frame and never
  // share it.
  void Frame() { e.Tick(1.0f / 60); }
  void Down(float x) {
    in->QueuePointerDown(x, 200);
    Frame();
  }
  void Up(float x) {
    in->QueuePointerUp(x, 200);
    Frame();
  }
};

TEST_F(ButtonTest, TapSequenceRaisesEventsBeforeEachScaleChange) {
  struct Case {
    const char* name;
    bool scaleFx, interactable;
    float releaseAt;  // 200: over the button
    std::vector<std::string> events;
    Vector3 afterDown, afterRelease;
  };
  // On a tap the scale goes 1, 0.9 on down, 1 on up and 0.9 again on click, so it ends reduced.
  // Position 350 lies outside 150 to 250: up arrives without a click and the scale stays at 1.
  const std::vector<Case> cases = {
      {"tap, feedback on", true, true, 200, {"down", "up", "click"}, {0.9f, 0.9f, 0.9f}, {0.9f, 0.9f, 0.9f}},
      {"released away", true, true, 350, {"down", "up"}, {0.9f, 0.9f, 0.9f}, {1, 1, 1}},
      {"feedback off", false, true, 200, {"down", "up", "click"}, {1, 1, 1}, {1, 1, 1}},
      {"not interactable", true, false, 200, {}, {1, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assignment clears the lists but keeps the recorder's address, which is what Listen
    // subscribes.
    rec = Recorder();
    UIButton* b = Make(200, c.scaleFx);
    b->interactable = c.interactable;
    Down(200);
    EXPECT_EQ(b->transform().localScale(), c.afterDown);
    Up(c.releaseAt);
    EXPECT_EQ(rec.events, c.events);
    EXPECT_EQ(b->transform().localScale(), c.afterRelease);
    if (c.events.size() == 3 && c.scaleFx) {
      // Each handler saw the scale of the moment before: 1, then 0.9, then 1 again (after up).
      EXPECT_EQ(rec.scales, (std::vector<Vector3>{{1, 1, 1}, {0.9f, 0.9f, 0.9f}, {1, 1, 1}}));
    }
    // The next case puts its button in the same place, so this one must be gone before it gets any
    // input.
    e.DestroyImmediate(&b->gameObject());
  }
}

TEST_F(ButtonTest, InteractableBackOnRestoresEventsAndScale) {
  UIButton* b = Make(200, true);
  b->interactable = false;
  Down(200);
  Up(200);
  EXPECT_TRUE(rec.events.empty());
  // Setting the field is enough; the button is not disabled and enabled again in between.
  b->interactable = true;
  Down(200);
  EXPECT_EQ(rec.events, std::vector<std::string>{"down"});
  EXPECT_EQ(b->transform().localScale(), (Vector3{0.9f, 0.9f, 0.9f}));
}

TEST_F(ButtonTest, ScaleIsRememberedOnlyAtCreationAndRestoredOnEnable) {
  UIButton* b = Make(200, true, 0.5f, {2, 2, 1});
  Down(200);
  Up(200);
  // The click applies 0.5 to the remembered {2, 2, 1}, z included. Working from the already
  // reduced scale would give {0.5, 0.5, 0.25}.
  EXPECT_EQ(b->transform().localScale(), (Vector3{1, 1, 0.5f}));
  b->gameObject().SetActive(false);
  b->gameObject().SetActive(true);
  EXPECT_EQ(b->transform().localScale(), (Vector3{2, 2, 1})) << "enable restores the remembered scale";

  // Turned on after creation: the remembered scale is zero.
  UIButton* late = Make(60, false);
  late->scaleFx = true;
  Down(60);
  EXPECT_EQ(late->transform().localScale(), (Vector3{0, 0, 0}));
  // Position 300 is outside this button (10 to 110), so no click follows, and the up restores the
  // remembered zero.
  Up(300);
  EXPECT_EQ(late->transform().localScale(), (Vector3{0, 0, 0}));

  // Feedback off: the scale is never written, not even by an enable.
  UIButton* off = Make(340, false, 0.5f, {3, 3, 3});
  // Differs from the creation scale of 3, so a restore on enable would show up as {3, 3, 3}.
  off->transform().setLocalScale({4, 4, 4});
  off->setEnabled(false);
  off->setEnabled(true);
  EXPECT_EQ(off->transform().localScale(), (Vector3{4, 4, 4}));
}

TEST_F(ButtonTest, SharedHandlerGetsEachButtonAndSelfRemovalKeepsTheScaleChange) {
  UIButton* left = Make(60, true);
  UIButton* right = Make(340, true);
  rec.removeOnDown = left;
  Down(60);
  EXPECT_EQ(left->transform().localScale(), (Vector3{0.9f, 0.9f, 0.9f}));
  Up(60);
  Down(60);  // the down handler removed itself from the left button
  Up(60);
  // Down still runs for this button and again asks the left one to remove a handler that is
  // already gone, which must change nothing.
  Down(340);
  Up(340);
  // Three events from the first left tap, two from the second, which has no down handler, and
  // three from the right button.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "up", "click", "up", "click", "down", "up", "click"}));
  EXPECT_EQ(rec.senders.front(), left);
  EXPECT_EQ(rec.senders.back(), right);
}

}  // namespace
