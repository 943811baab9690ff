// Progress bar, circle and dots on engine UI objects, through the frame loop.
#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "widgets/NumberText.hpp"
#include "widgets/ProgressBar.hpp"

namespace {

// Records events by name in one list, so a test can check their order as well as their number.
// Listen registers a pointer to this object, so it has to stay at its address while a widget can
// raise events.
struct Events {
  std::vector<std::string> log;
  void Update() { log.emplace_back("update"); }
  void Complete() { log.emplace_back("complete"); }
  template <class W>
  void Listen(W* w) {
    w->OnUpdate.Add(this, &Events::Update);
    w->OnComplete.Add(this, &Events::Complete);
  }
  int count(const char* what) const { return static_cast<int>(std::count(log.begin(), log.end(), what)); }
};

struct ProgressTest : ::testing::Test {
  eng::Engine e;
  eng::LogCapture logs;
  eng::SceneObject* canvas = nullptr;
  Events ev;

  void SetUp() override {
    eng::Screen::SetSize(400, 400);
    canvas = e.CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
  }
  void TearDown() override { eng::Screen::SetSize(720, 1280); }
  eng::SceneObject* Ui(const char* name, eng::SceneObject* parent) {
    eng::SceneObject* o = e.CreateObject(name, &parent->transform());
    o->AddComponent<eng::RectTransform>();
    return o;
  }
  // The designer's template: the parts sit one level down, under "Parts".
  template <class W>
  W* MakeWidget(bool slider, bool reverse, bool percent, bool withFill = true) {
    eng::SceneObject* o = Ui("Widget", canvas);
    o->SetActive(false);  // fields first, then the creation step
    if (slider) o->AddComponent<eng::Slider>();
    eng::SceneObject* parts = Ui("Parts", o);
    if (withFill) Ui("FillBackground", parts)->AddComponent<eng::Image>()->imageType = eng::Image::Type::Filled;
    Ui("Units", parts)->AddComponent<eng::Text>();
    W* w = o->AddComponent<W>();
    // Compiles the assignment just for a widget type that has the field, so one builder can serve
    // different widgets.
    if constexpr (requires { w->isReverse; }) w->isReverse = reverse;
    w->percentMode = percent;
    w->displayUnits = true;
    w->mainColor = eng::Color(1, 0, 0, 1);
    // Listening starts before activation, so events raised by the creation step would show up in
    // the log.
    ev.Listen(w);
    o->SetActive(true);
    return w;
  }
  std::string TextOf(eng::Behaviour* w) {
    return w->transform().Find("Parts/Units")->gameObject().GetComponent<eng::Text>()->text;
  }
  float SliderOf(eng::Behaviour* w) { return w->GetComponent<eng::Slider>()->value(); }
  void Frame() { e.Tick(1.0f / 60); }
};

// The end is 1 for a forward bar and 0 for a reversed one. The write that reaches it raises
// complete without redrawing, so slider and text keep the previous value, such as 0.4 and 40%.
// Going back to 0 draws again but does not re-arm completion, so the next write of 1 does nothing.
// A write of 0.999 is still below the end, although its text rounds to 100%.
TEST_F(ProgressTest, BarShowsUntilItsEndThenCompletesOnce) {
  struct Step {
    float write;
    float slider;
    const char* text;
    std::vector<std::string> events;
  };
  struct Case {
    const char* name;
    bool reverse, percent;
    float start;
    const char* startText;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"forward, percent", false, true, 0, "0%",
       {{0.4f, 0.4f, "40%", {"update"}},
        {1, 0.4f, "40%", {"complete"}},
        {0, 0, "0%", {"update"}},
        {1, 0, "0%", {}},
        {0.999f, 0.999f, "100%", {"update"}}}},
      {"forward, fraction", false, false, 0, "0.00", {{0.5f, 0.5f, "0.50", {"update"}}, {0.125f, 0.125f, "0.13", {"update"}}}},
      {"reversed, percent", true, true, 1, "100%", {{0.25f, 0.25f, "25%", {"update"}}, {0, 0.25f, "25%", {"complete"}}, {1, 1, "100%", {"update"}}}},
      {"reversed, fraction", true, false, 1, "1.00", {{-0.2f, 1, "1.00", {"complete"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning in place keeps the object's address and empties the log of the previous case.
    ev = Events();
    auto* bar = MakeWidget<ProgressBar>(true, c.reverse, c.percent);
    // Checked before a frame runs, because the bar takes its start value in the creation step.
    EXPECT_EQ(bar->fillValue(), c.start);
    EXPECT_EQ(SliderOf(bar), c.start);
    EXPECT_EQ(TextOf(bar), c.startText);
    EXPECT_EQ(bar->transform().Find("Parts/FillBackground")->gameObject().GetComponent<eng::Image>()->color,
              eng::Color(1, 0, 0, 1));
    Frame();
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.write);
      ev.log.clear();
      bar->setFillValue(s.write);
      EXPECT_EQ(SliderOf(bar), s.slider);
      EXPECT_EQ(TextOf(bar), s.text);
      EXPECT_EQ(ev.log, s.events);
    }
    e.DestroyImmediate(&bar->gameObject());
  }
}

TEST_F(ProgressTest, FillValueIsClamped) {
  auto* bar = MakeWidget<ProgressBar>(true, false, true);
  auto* circle = MakeWidget<ProgressCircle>(false, false, true);
  Frame();
  bar->setFillValue(1.7f);
  EXPECT_EQ(bar->fillValue(), 1);
  bar->setFillValue(-0.2f);
  EXPECT_EQ(bar->fillValue(), 0);
  // The low end comes first for the circle: once it shows full, later writes no longer move its
  // fill.
  circle->setFillValue(-0.2f);
  EXPECT_EQ(circle->fillValue(), 0);
  circle->setFillValue(1.7f);
  EXPECT_EQ(circle->fillValue(), 1);
}

// Unlike the bar, the circle draws the write of 1 and reports it as an update. The next write,
// here 0.3, raises complete and leaves the fill at 1; the writes after that change nothing and
// raise nothing.
TEST_F(ProgressTest, CircleCompletesOneWriteAfterItShowsFull) {
  auto* circle = MakeWidget<ProgressCircle>(false, false, true);
  auto* image = circle->transform().Find("Parts/FillBackground")->gameObject().GetComponent<eng::Image>();
  image->setFillAmount(0.7f);
  EXPECT_TRUE(ev.log.empty()) << "the circle starts at its first frame";
  Frame();
  EXPECT_EQ(image->fillAmount(), 0);
  EXPECT_EQ(TextOf(circle), "0%");
  EXPECT_EQ(ev.log, std::vector<std::string>{"update"});
  struct Step {
    float write, fill;
    const char* text;
    std::vector<std::string> events;
  };
  const Step steps[] = {
      {0.5f, 0.5f, "50%", {"update"}},
      {1, 1, "100%", {"update"}},
      {0.3f, 1, "100%", {"complete"}},
      {0.2f, 1, "100%", {}},
      {1, 1, "100%", {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.write);
    ev.log.clear();
    circle->setFillValue(s.write);
    EXPECT_EQ(image->fillAmount(), s.fill);
    EXPECT_EQ(TextOf(circle), s.text);
    EXPECT_EQ(ev.log, s.events);
  }
}

TEST_F(ProgressTest, MissingPartsAreReportedAndLeaveTheWidgetUnusable) {
  auto* bar = MakeWidget<ProgressBar>(false, false, true);
  EXPECT_EQ(logs.count(eng::LogLevel::Error, "has no Slider"), 1);
  EXPECT_THROW(bar->setFillValue(0.5f), eng::MissingReferenceError);
  auto* circle = MakeWidget<ProgressCircle>(false, false, true, false);
  EXPECT_EQ(logs.count(eng::LogLevel::Error, "\"FillBackground\""), 1);
  // The tick must not throw although the circle lacks its image; the exception is expected from
  // the setter.
  Frame();
  EXPECT_THROW(circle->setFillValue(0.5f), eng::MissingReferenceError);
}

struct DotsTest : ProgressTest {
  // The dots are cloned at the first frame, so the fields may be set after AddComponent on an
  // active object, without the inactive start that MakeWidget uses. A caller has to run a frame
  // before dots() holds anything.
  ProgressDots* MakeDots(int n, bool fillImage = true) {
    eng::SceneObject* o = Ui("Dots", canvas);
    o->transform().setLocalScale({0.5f, 0.5f, 1});  // a scaled parent, as under a scaled canvas
    eng::SceneObject* tpl = Ui("DotInstanciate", o);
    tpl->transform().setLocalPosition({7, 0, 0});
    tpl->AddComponent<eng::Image>();
    eng::SceneObject* fill = Ui("Fill", tpl);
    // The template's own Image does not stand in for this one: without it a dot fails when it is
    // cleared.
    if (fillImage) fill->AddComponent<eng::Image>();
    tpl->SetActive(false);
    auto* d = o->AddComponent<ProgressDots>();
    d->numberDot = n;
    d->dotColor = eng::Color(0, 1, 0, 1);
    ev.Listen(d);
    return d;
  }
  // Also checks for each dot that its first child, the fill, is active exactly when the dot is
  // enabled, so the flag and the picture cannot drift apart unnoticed.
  std::vector<bool> Lit(ProgressDots* d) {
    std::vector<bool> v;
    for (auto& dot : d->dots()) {
      v.push_back(dot->isEnable);
      EXPECT_EQ(dot->transform().GetChild(0)->gameObject().activeSelf(), dot->isEnable);
    }
    return v;
  }
};

TEST_F(DotsTest, CloneTheTemplateAtTheFirstFrame) {
  ProgressDots* d = MakeDots(3);
  EXPECT_TRUE(d->dots().empty());
  Frame();
  ASSERT_EQ(d->dots().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& dot = d->dots()[static_cast<size_t>(i)];
    EXPECT_EQ(dot->name(), "dot_" + std::to_string(i));
    EXPECT_TRUE(dot->gameObject().activeSelf());
    EXPECT_EQ(dot->transform().parent(), &d->transform());
    // A clone made at the root and then reparented with its world scale kept would end at 2 under
    // the parent's 0.5.
    EXPECT_EQ(dot->transform().localScale(), (eng::Vector3{1, 1, 1})) << "placed relative to the new parent";
    EXPECT_EQ(dot->transform().localPosition().x, 7);
    EXPECT_EQ(dot->transform().GetChild(0)->gameObject().GetComponent<eng::Image>()->color, eng::Color(0, 1, 0, 1));
  }
  EXPECT_EQ(Lit(d), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(d->transform().Find("DotInstanciate"), nullptr) << "the template is gone after the frame";
  // Setting up the dots is silent, whereas the circle raises an update in its first frame.
  EXPECT_TRUE(ev.log.empty());
}

TEST_F(DotsTest, StepsCompleteBeforeTheRedrawAndOnlyOnceUntilReset) {
  ProgressDots* d = MakeDots(3);
  Frame();
  struct Step {
    const char* name;
    void (ProgressDots::*op)();
    std::vector<bool> lit;
    std::vector<std::string> events;
  };
  // The step count stays within 0 and 3, and a step against either end still raises update.
  // Reaching 3 raises complete before the update; stepping back and forward does not raise it
  // again until Reset, which clears the dots without an event.
  const Step steps[] = {
      {"previous at 0", &ProgressDots::PreviousStep, {false, false, false}, {"update"}},
      {"next", &ProgressDots::NextStep, {true, false, false}, {"update"}},
      {"next", &ProgressDots::NextStep, {true, true, false}, {"update"}},
      {"next: last", &ProgressDots::NextStep, {true, true, true}, {"complete", "update"}},
      {"next past the end", &ProgressDots::NextStep, {true, true, true}, {"update"}},
      {"previous", &ProgressDots::PreviousStep, {true, true, false}, {"update"}},
      {"next again: no second completion", &ProgressDots::NextStep, {true, true, true}, {"update"}},
      {"reset", &ProgressDots::Reset, {false, false, false}, {}},
      {"next", &ProgressDots::NextStep, {true, false, false}, {"update"}},
      {"next", &ProgressDots::NextStep, {true, true, false}, {"update"}},
      {"next: completes again after reset", &ProgressDots::NextStep, {true, true, true}, {"complete", "update"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ev.log.clear();
    (d->*s.op)();
    EXPECT_EQ(Lit(d), s.lit);
    EXPECT_EQ(ev.log, s.events);
  }
}

TEST_F(DotsTest, NoDotsAndBrokenTemplates) {
  ProgressDots* none = MakeDots(0);
  Frame();
  EXPECT_TRUE(none->dots().empty());
  EXPECT_EQ(none->transform().childCount(), 0) << "the template is destroyed";
  // Zero steps out of zero would already look finished, so an empty set of dots has to be kept
  // from completing.
  none->NextStep();
  EXPECT_EQ(ev.log, std::vector<std::string>{"update"}) << "no dots: never complete";

  eng::SceneObject* bare = Ui("NoTemplate", canvas);
  bare->AddComponent<ProgressDots>()->numberDot = 2;
  ProgressDots* noImage = MakeDots(2, false);
  // One level too deep: the template is looked up among the direct children only.
  eng::SceneObject* deep = Ui("Deep", canvas);
  Ui("DotInstanciate", Ui("Row", deep));
  deep->AddComponent<ProgressDots>()->numberDot = 1;
  // One frame starts the three broken objects, and a failure in one must not stop the next: the
  // missing template is counted twice, for NoTemplate and Deep.
  Frame();
  EXPECT_EQ(logs.count(eng::LogLevel::Error, "\"DotInstanciate\""), 2);
  EXPECT_GE(logs.count(eng::LogLevel::Error, "Image"), 1) << "a dot without a fill image fails when cleared";
  (void)noImage;
}

// A locale whose decimal separator is a comma, like the device's language may have.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  // This is the character with value 3, not the digit, and means groups of three. A grouped 1235
  // would read 1.235, which the test below rules out.
  std::string do_grouping() const override { return "\3"; }
  char do_thousands_sep() const override { return '.'; }
};

TEST(NumberText, RoundsHalvesAwayFromZeroAndUsesTheLocaleSeparator) {
  struct Case {
    float value;
    int decimals;
    const char* expected;
  };
  // 0.125, 12.5 and 1234.5 are exact in binary and so are true ties; rounding halves to even would
  // give 0.12, 12 and 1234. 0.994999 lies below its tie and goes down.
  const Case cases[] = {
      {0.5f, 2, "0.50"},  {0.125f, 2, "0.13"}, {0.375f, 2, "0.38"}, {12.5f, 0, "13"}, {99.9f, 0, "100"},
      {0.999f * 100, 0, "100"}, {0.004f * 100, 0, "0"}, {1, 2, "1.00"}, {0.994999f, 2, "0.99"}, {1234.5f, 0, "1235"},
  };
  for (const Case& c : cases) EXPECT_EQ(widgets::FormatFixed(c.value, c.decimals), c.expected) << c.value;
  // The locale takes ownership of the facet, so the new needs no delete. The previous locale is
  // put back at the end, because the global one is shared with tests that run later.
  std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  EXPECT_EQ(widgets::FormatFixed(0.5f, 2), "0,50");
  EXPECT_EQ(widgets::FormatFixed(1234.5f, 0), "1235") << "fixed formats have no grouping";
  std::locale::global(old);
}

}  // namespace
