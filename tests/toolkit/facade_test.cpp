// The facade: component checks and their messages, start overrides, and the
// functions whose set-up does more than build one operation.
#include <functional>
#include <string>
#include <vector>

#include "ToolkitFixture.hpp"
#include "engine/math/Gradient.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "toolkit/Core/RoutineInstance.hpp"
#include "toolkit/Core/SorvelTools.hpp"
#include "toolkit/EasingTools/Easing.hpp"

namespace {

using namespace toolkit_test;
using SorvelLibrary::Core::RoutineInstance;
using SorvelLibrary::Core::SorvelTools;
using SorvelLibrary::Core::EasingTools::Easing;
using eng::Color;
using eng::Vector2;
using eng::Vector3;
using Handle = SorvelTools::Handle;

class Facade : public ToolkitTest {};

// Spellings that fit both the short form (with a delay) and the start/end or
// two-multiplier form must not compile; every other spelling picks one form.
template <class... A>
concept EulerUICall = requires(eng::Transform& t, A... a) { SorvelTools::EulerUI(t, a...); };
// Arguments reach the call as named variables of exactly the listed types, so an int stays an int
// and a 0 cannot act as a null pointer.
template <class... A>
concept BounceMultiplyCall = requires(eng::Transform& t, A... a) { SorvelTools::BounceMultiply(t, a...); };
template <class... A>
concept BounceMultiplyFrom0Call = requires(eng::Transform& t, A... a) { SorvelTools::BounceMultiplyFrom0(t, a...); };
using Delay = SorvelTools::DelaySeconds;
using Ease = SorvelTools::EaseMethod;

// With three plain numbers the last could be a delay after target and duration, or the duration
// after start and end.
static_assert(!EulerUICall<int, int, float>, "EulerUI(ui, 90, 1, 0.5f) fits two forms");
static_assert(!EulerUICall<float, float, float>);
static_assert(EulerUICall<int, int>);
// Wrapping the delay in its own type settles the choice: it can only follow target and duration.
static_assert(EulerUICall<int, int, Delay>);
// An ease in fourth place means the third number is a delay, because in the start/end form the
// fourth place holds the delay.
static_assert(EulerUICall<int, int, float, Ease>);
static_assert(EulerUICall<int, int, int, int>);
static_assert(EulerUICall<float, float, float, float, Ease, SorvelLibrary::Core::Callback>);

// Four plain numbers could be multiplier, two durations and a delay, or two multipliers and two
// durations.
static_assert(!BounceMultiplyCall<int, double, double, double>, "BounceMultiply(b, 2, 0.1, 0.2, 0.3) fits two forms");
static_assert(!BounceMultiplyFrom0Call<float, float, float, float>);
static_assert(BounceMultiplyCall<int, double, double>);
static_assert(BounceMultiplyFrom0Call<int, double, double>);
static_assert(BounceMultiplyCall<int, double, double, Delay>);
static_assert(BounceMultiplyFrom0Call<int, double, double, Delay>);
// An ease or nullptr right after four numbers selects the form with one multiplier and a delay.
static_assert(BounceMultiplyCall<float, float, float, float, std::nullptr_t>);
// A fifth number can only be the delay of the form with two multipliers.
static_assert(BounceMultiplyCall<int, double, double, double, int>);
static_assert(BounceMultiplyFrom0Call<int, double, double, double, int>);

// A call on an object without the needed component must return an empty handle, log one error and
// leave the callback alone.
TEST_F(Facade, MissingComponentLogsItsMessageAndStartsNothing) {
  const std::string notUI = "Le composant n'est pas un élément d'UI";
  const std::string notImage = "Le composant n'est pas une image";
  const std::string notMesh = "Le composant n'est pas un MeshRenderer";
  // The message member is a reference to one of the strings above, so those strings must outlive
  // the table.
  struct Case {
    const char* name;
    std::function<Handle(eng::Transform&, const std::function<void()>&)> call;
    const std::string& message;
  };
  // Both the short and the start/end spellings are listed, since every overload has to make the
  // check for itself.
  const std::vector<Case> cases{
      {"PositionUI", [](auto& t, auto& cb) { return SorvelTools::PositionUI(t, Vector2(1, 1), 1, 0, nullptr, cb); }, notUI},
      {"PositionUI start",
       [](auto& t, auto& cb) { return SorvelTools::PositionUI(t, Vector2(), Vector2(1, 1), 1, 0, nullptr, cb); }, notUI},
      {"PositionAddUI", [](auto& t, auto& cb) { return SorvelTools::PositionAddUI(t, Vector3(1, 1, 0), 1, 0, nullptr, cb); },
       notUI},
      {"EulerUI", [](auto& t, auto& cb) { return SorvelTools::EulerUI(t, 90, 1, 0.0f, nullptr, cb); }, notUI},
      {"EulerUI start", [](auto& t, auto& cb) { return SorvelTools::EulerUI(t, 0, 90, 1, 0, nullptr, cb); }, notUI},
      {"EulerAddUI", [](auto& t, auto& cb) { return SorvelTools::EulerAddUI(t, 90, 1, 0, nullptr, cb); }, notUI},
      {"FillImageUI", [](auto& t, auto& cb) { return SorvelTools::FillImageUI(t, 1, 0, nullptr, cb); }, notImage},
      {"FillImageUI range", [](auto& t, auto& cb) { return SorvelTools::FillImageUI(t, 0, 1, 1, 0, nullptr, cb); },
       notImage},
      {"ColorImageUI", [](auto& t, auto& cb) { return SorvelTools::ColorImageUI(t, Color(), 1, 0, nullptr, cb); },
       notImage},
      {"ColorImageUI start",
       [](auto& t, auto& cb) { return SorvelTools::ColorImageUI(t, Color(), Color(), 1, 0, nullptr, cb); }, notImage},
      {"OpacityImageUI", [](auto& t, auto& cb) { return SorvelTools::OpacityImageUI(t, 0, 1, 0, nullptr, cb); },
       notImage},
      {"GradientImageUI", [](auto& t, auto& cb) { return SorvelTools::GradientImageUI(t, eng::Gradient(), 0, cb); },
       notImage},
      {"ColorMaterial", [](auto& t, auto& cb) { return SorvelTools::ColorMaterial(t, Color(), 1, 0, nullptr, cb); },
       notMesh},
      {"OpacityMaterial", [](auto& t, auto& cb) { return SorvelTools::OpacityMaterial(t, 0, 1, 0, nullptr, cb); },
       notMesh},
  };
  // The object gets no component beyond its transform, so one object serves for UI, image and mesh
  // cases alike.
  eng::Transform& bare = Make().transform();
  for (const Case& c : cases) {
    // Clearing here keeps an earlier case's error from being counted in this one.
    log.clear();
    int called = 0;
    const Handle h = c.call(bare, [&] { ++called; });
    // Six frames of 0.25 s outlast the 1 s durations, so an operation started by mistake would
    // have had time to run its callback.
    Frames(6);
    EXPECT_FALSE(h) << c.name;
    EXPECT_EQ(called, 0) << c.name;
    EXPECT_EQ(log.count(eng::LogLevel::Error, c.message), 1) << c.name;
    // The total is checked as well as the message, so a second line of whatever level also fails
    // the case.
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
  }
  // The host is made on first use, so finding none shows that the component check comes before the
  // host is asked for.
  EXPECT_TRUE(engine.FindObjectsOfType<RoutineInstance>().empty()) << "no host was needed";
}

TEST_F(Facade, ImageChecksTakeASpriteRendererWhereTheyMay) {
  eng::SceneObject& o = Make();
  // With a SpriteRenderer and no Image, the colour and gradient calls find something to work on
  // while the fill does not.
  o.AddComponent<eng::SpriteRenderer>();
  EXPECT_TRUE(SorvelTools::ColorImageUI(o.transform(), Color::red(), 1));
  EXPECT_TRUE(SorvelTools::GradientImageUI(o.transform(), eng::Gradient()));
  EXPECT_FALSE(SorvelTools::FillImageUI(o.transform(), 1)) << "a fill needs a UI image";
}

TEST_F(Facade, ScaleMovesInsideTheCallAndStartOverridesReplaceTheCapturedStart) {
  eng::Transform& t = Make().transform();
  // The first step of 0.25 s is taken inside the call: from 1 towards 2 over 1 s gives 1.25.
  const Handle h = SorvelTools::Scale(t, Vector3(2, 2, 2), 1);
  EXPECT_TRUE(h);
  EXPECT_EQ(t.localScale(), Vector3(1.25f, 1.25f, 1.25f));
  // Without this stop the first operation would stay alive and go on writing the same scale.
  RoutineInstance::StopOne(h);

  // The given start of 0 leads to 0 + 4 * 0.25 = 1; starting from the current 1.25 would give
  // 1.9375 instead.
  SorvelTools::Scale(t, Vector3(0, 0, 0), Vector3(4, 4, 4), 1);
  EXPECT_EQ(t.localScale(), Vector3(1, 1, 1));
}

TEST_F(Facade, FillFromATargetAloneGoesFromZeroToOne) {
  eng::SceneObject& o = Make();
  auto* image = o.AddComponent<eng::Image>();
  // This value must be ignored: half of the way from 0 is 0.5, whereas half of the way from 0.7
  // would be 0.85.
  image->setFillAmount(0.7f);
  int done = 0;
  SorvelTools::FillImageUI(o.transform(), 0.5f, 0, nullptr, [&] { ++done; });
  EXPECT_EQ(image->fillAmount(), 0.5f);
  // The first frame brings the fill to 1, and the second writes the exact end and runs the
  // callback.
  Frames(2);
  EXPECT_EQ(image->fillAmount(), 1);
  EXPECT_EQ(done, 1);
}

TEST_F(Facade, ScaleTo0RunsTheCallbackThenDeactivates) {
  eng::SceneObject& o = Make();
  bool activeInCallback = false;
  Vector3 scaleInCallback;
  // The callback copies the state it sees, because after the operation the object is already
  // inactive. The end scale is 0.001 on each axis, not zero.
  SorvelTools::ScaleTo0(o.transform(), 1, 0, true, nullptr, [&] {
    activeInCallback = o.activeSelf();
    scaleInCallback = o.transform().localScale();
  });
  // The call itself takes the step to 0.25, three frames bring progress to 1 and the fourth
  // completes.
  Frames(4);
  EXPECT_TRUE(activeInCallback);
  EXPECT_EQ(scaleInCallback, Vector3(0.001f, 0.001f, 0.001f));
  EXPECT_FALSE(o.activeSelf());

  eng::SceneObject& kept = Make();
  // Passing false for the flag leaves the object active once it has shrunk.
  SorvelTools::ScaleTo0(kept.transform(), 1, 0, false);
  Frames(4);
  EXPECT_TRUE(kept.activeSelf());
}

TEST_F(Facade, BounceFrom0ActivatesItsObjectButBounceMultiplyFrom0DoesNot) {
  eng::SceneObject& a = Make("A");
  eng::SceneObject& b = Make("B");
  // A scale other than 1 lets the test tell a return to the captured scale from a return to the
  // default one.
  a.transform().setLocalScale(Vector3(2, 2, 2));
  b.transform().setLocalScale(Vector3(2, 2, 2));
  a.SetActive(false);
  b.SetActive(false);

  // A quarter of the way from 0 to 3 is 0.75; a start from the current scale of 2 would give 2.25.
  SorvelTools::BounceFrom0(a.transform(), Vector3(3, 3, 3), 1, 1);
  EXPECT_TRUE(a.activeSelf());
  EXPECT_EQ(a.transform().localScale(), Vector3(0.75f, 0.75f, 0.75f)) << "grows from zero";

  // The routine runs on the shared host and not on its target, so an inactive target does not hold
  // it up.
  const Handle h = SorvelTools::BounceMultiplyFrom0(b.transform(), 1.5f, 1, 1);
  EXPECT_TRUE(h);
  EXPECT_FALSE(b.activeSelf());
  // Two phases of 1 s need four frames each, as the second phase takes its first step in the frame
  // that ends the first. The ninth frame is spare.
  Frames(9);
  EXPECT_EQ(a.transform().localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(b.transform().localScale(), Vector3(2, 2, 2)) << "it ran on the host all the same";
}

TEST_F(Facade, MultipliersScaleTheCurrentScaleAndEachSpellingPicksItsForm) {
  eng::Transform& t = Make().transform();
  // From a scale of 2, one frame a phase (the phases last 0.25 s).
  struct Case {
    const char* spelling;
    std::function<void(eng::Transform&, const std::function<void()>&)> call;
    std::vector<float> seen;  // the scale after the call, then after each frame until done
  };
  // The sequences tell the forms apart. Two multipliers give 2 * 1.5 = 3 and then 2 * 0.5 = 1. One
  // multiplier with a delay of 0.5 s stays at 2 for the call and one frame, goes to 3 and returns
  // to 2. A phase of 0.25 s is covered in a single step, so the zero start of the From0 forms
  // never shows here.
  const std::vector<Case> cases{
      {"BounceMultiply(t, 1.5f, 0.5f, 0.25f, 0.25f, 0)",
       [](auto& t, auto& cb) { SorvelTools::BounceMultiply(t, 1.5f, 0.5f, 0.25f, 0.25f, 0, nullptr, cb); }, {3, 1, 1}},
      {"BounceMultiply(t, 1.5f, 0.25f, 0.25f, DelaySeconds{0.5f})",
       [](auto& t, auto& cb) { SorvelTools::BounceMultiply(t, 1.5f, 0.25f, 0.25f, Delay{0.5f}, nullptr, cb); },
       {2, 2, 3, 2, 2}},
      {"BounceMultiply(t, 1.5f, 0.25f, 0.25f, 0.5f, ease)",
       [](auto& t, auto& cb) { SorvelTools::BounceMultiply(t, 1.5f, 0.25f, 0.25f, 0.5f, Easing::EaseLinear, cb); },
       {2, 2, 3, 2, 2}},
      {"BounceMultiplyFrom0(t, 1.5f, 0.5f, 0.25f, 0.25f, 0)",
       [](auto& t, auto& cb) { SorvelTools::BounceMultiplyFrom0(t, 1.5f, 0.5f, 0.25f, 0.25f, 0, nullptr, cb); },
       {3, 1, 1}},
      {"BounceMultiplyFrom0(t, 1.5f, 0.25f, 0.25f, 0.5f, nullptr)",
       [](auto& t, auto& cb) { SorvelTools::BounceMultiplyFrom0(t, 1.5f, 0.25f, 0.25f, 0.5f, nullptr, cb); },
       {2, 2, 3, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spelling);
    // An earlier case can leave the scale at 1, and the multipliers work from the scale found at
    // the call.
    t.setLocalScale(Vector3(2, 2, 2));
    int done = 0;
    c.call(t, [&] { ++done; });
    // The first entry is taken before any frame runs, because an undelayed call has already made
    // its first step.
    std::vector<float> seen{t.localScale().x};
    // The limit of eight frames makes an operation that never completes fail the comparison
    // instead of looping for ever.
    for (int frame = 0; frame < 8 && !done; ++frame) {
      Frames(1);
      seen.push_back(t.localScale().x);
    }
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(done, 1);
  }

  t.setLocalScale(Vector3(1, 1, 1));
  // The end is the current scale times 3, and the fourth frame writes it exactly.
  SorvelTools::ScaleMultiply(t, 3, 1);
  Frames(4);
  EXPECT_EQ(t.localScale(), Vector3(3, 3, 3));
}

}  // namespace
