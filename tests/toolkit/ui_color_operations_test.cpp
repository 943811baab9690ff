// UI rectangles, fills, colours, material colours and plain values.
#include <cmath>
#include <functional>
#include <vector>

#include "ToolkitFixture.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "toolkit/Actions/ColorOperations.hpp"
#include "toolkit/Core/RoutineInstance.hpp"
#include "toolkit/Core/SorvelTools.hpp"
#include "toolkit/EasingTools/Easing.hpp"

namespace {

using namespace toolkit_test;
using SorvelLibrary::Core::RoutineInstance;
using SorvelLibrary::Core::SorvelTools;
using SorvelLibrary::Core::EasingTools::Easing;
using eng::Color;
using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;
namespace Actions = SorvelLibrary::Core::Actions;

// For a turn about Z alone, z = sin(a/2) and w = cos(a/2), so twice the arctangent is the angle,
// here converted to degrees. With a turn about X or Y mixed in, the result is no longer that
// angle.
float ZAngle(Quaternion q) { return 2.0f * std::atan2(q.z, q.w) * 57.29578f; }

class UIOperations : public ToolkitTest {
 protected:
  // Members are initialised in declaration order after the base class, so Make() can use the
  // fixture's engine, and ui has to stand before rect.
  eng::SceneObject& ui = Make("Panel");
  eng::RectTransform& rect = *ui.AddComponent<eng::RectTransform>();
};

TEST_F(UIOperations, PositionAddRaisesFromTheAnchoredPositionAtTheCall) {
  rect.setAnchoredPosition(Vector2(30, 40));
  SorvelTools::PositionAddUI(ui.transform(), Vector3(0, 100, 55), 1);
  // First step inside the call: 40 + 100 * 0.25 = 65. The z offset of 55 has no place in a 2D
  // anchored position and is dropped.
  EXPECT_EQ(rect.anchoredPosition(), Vector2(30, 65));
  Frames(4);
  EXPECT_EQ(rect.anchoredPosition(), Vector2(30, 140));
}

TEST_F(UIOperations, RotationEndsAtTheAngleOrTurnsFurtherWithAdd) {
  ui.transform().setLocalRotation(Quaternion::Euler(20, 0, 30));
  const Quaternion start = ui.transform().localRotation();
  SorvelTools::EulerAddUI(ui.transform(), 90, 1);
  Frames(4);
  // The 90 degrees are applied on the left of the start rotation, that is about the parent's Z
  // axis. Because of the 20 degree tilt about X, the other order would give a different rotation.
  EXPECT_LT(Quaternion::Angle(ui.transform().localRotation(), Quaternion::Euler(0, 0, 90) * start), 1e-3f);

  SorvelTools::EulerUI(ui.transform(), 90, 1);
  Frames(4);
  // The absolute form replaces the whole rotation, so the tilt about X is gone as well.
  EXPECT_EQ(ui.transform().localRotation(), Quaternion::Euler(0, 0, 90).normalized());
}

// Each spelling that compiles means one form (the one that fits two forms is
// rejected at compile time, see facade_test.cpp).
TEST_F(UIOperations, EulerSpellingsPickTheirForm) {
  struct Case {
    const char* spelling;
    std::function<void(eng::Transform&)> call;
    float zAfterCall, zAtEnd;
  };
  // The arguments after 90, 1 choose the form. A DelaySeconds, or a number followed by an ease,
  // makes 90 the target and 1 the duration; two numbers make 90 the start, 1 the end and 0.5 s the
  // duration.
  const std::vector<Case> cases{
      {"EulerUI(t, 90, 1, DelaySeconds{0.5f})",
       [](auto& t) { SorvelTools::EulerUI(t, 90, 1, SorvelTools::DelaySeconds{0.5f}); }, 30, 90},
      {"EulerUI(t, 90, 1, 0.5f, ease)", [](auto& t) { SorvelTools::EulerUI(t, 90, 1, 0.5f, Easing::EaseLinear); }, 30,
       90},
      // From 90 to 1 in 0.5 s: half-way after the in-call step of 0.25 s.
      {"EulerUI(t, 90, 1, 0.5f, 0)", [](auto& t) { SorvelTools::EulerUI(t, 90, 1, 0.5f, 0); }, 45.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spelling);
    ui.transform().setLocalRotation(Quaternion::Euler(0, 0, 30));
    c.call(ui.transform());
    EXPECT_NEAR(ZAngle(ui.transform().localRotation()), c.zAfterCall, 1.5f);
    // The value 30 also marks the delayed cases: a 0.5 s delay at 0.25 s steps holds the rotation
    // through the call and one more frame.
    if (c.zAfterCall == 30) {
      Frames(1);
      EXPECT_NEAR(ZAngle(ui.transform().localRotation()), 30, 1e-3f) << "still waiting";
    }
    Frames(8);
    EXPECT_NEAR(ZAngle(ui.transform().localRotation()), c.zAtEnd, 1e-3f);
  }
}

TEST_F(UIOperations, FillsReachTheirEndExactly) {
  auto* image = ui.AddComponent<eng::Image>();
  struct Case {
    float from, to;
    SorvelTools::EaseMethod ease;
  };
  for (const Case& c : {Case{0, 1, Easing::EaseOutBounce}, Case{1, 0, nullptr}}) {
    // Lies outside the 0..1 range of a fill, so the check below fails if the callback does not
    // run.
    float atCompletion = -1;
    SorvelTools::FillImageUI(ui.transform(), c.from, c.to, 1, 0, c.ease, [&] { atCompletion = image->fillAmount(); });
    Frames(4);
    EXPECT_EQ(atCompletion, c.to);
  }
}

TEST_F(UIOperations, ShakeUITimesItsSwings) {
  // Three swings over 3 s at dt 0.25: 0.5 s to +10, 1 s to -10, 1 s to +10, 0.5 s back.
  int done = 0;
  SorvelTools::ShakingUI(ui.transform(), 10, 3, 3, 0, nullptr, [&] { ++done; });
  std::vector<float> at;
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    at.push_back(ZAngle(ui.transform().localRotation()));
  }
  // The call uses up the first 0.25 s, so at[i] is the angle at (i + 2) * 0.25 s: at[0] is 0.5 s,
  // at[4] 1.5 s, at[8] 2.5 s and at[10] 3 s. The callback follows one frame later.
  EXPECT_NEAR(at[0], 10, 1e-3f);
  EXPECT_NEAR(at[4], -10, 1e-3f);
  EXPECT_NEAR(at[8], 10, 1e-3f);
  EXPECT_NEAR(at[10], 0, 1e-3f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(ui.transform().localRotation(), Quaternion::identity());
}

class ColorOperations : public ToolkitTest {};

TEST_F(ColorOperations, ColorTargetIsTheOneGivenOrTheImageFirst) {
  eng::SceneObject& o = Make();
  auto* image = o.AddComponent<eng::Image>();
  auto* sprite = o.AddComponent<eng::SpriteRenderer>();
  auto* text = o.AddComponent<eng::Text>();
  const Color red = Color::red();

  // Built for the sprite renderer: only it changes.
  RoutineInstance::Instance()->StartRoutine(Actions::ColorImageUI(*sprite, red, 0, 0, nullptr, nullptr).Execute());
  Frames(1);
  EXPECT_EQ(sprite->color, red);
  EXPECT_EQ(image->color, Color::white());

  // The facade takes the image when there is one.
  SorvelTools::ColorImageUI(o.transform(), Color::blue(), 1);
  Frames(4);
  EXPECT_EQ(image->color, Color::blue());
  EXPECT_EQ(sprite->color, red);
  EXPECT_EQ(text->color, Color::white());
}

TEST_F(ColorOperations, OpacityFadeEndsAtExactlyTransparentBeforeTheCallback) {
  eng::SceneObject& o = Make();
  auto* text = o.AddComponent<eng::Text>();
  Color atCompletion;
  SorvelTools::OpacityImageUI(o.transform(), 0, 1, 0, Easing::EaseInOutQuad, [&] { atCompletion = text->color; });
  // The fade has begun, yet red stays at 1: the operation keeps the colour channels and changes
  // alpha alone.
  EXPECT_EQ(text->color.r, 1);
  Frames(4);
  EXPECT_EQ(atCompletion, Color(1, 1, 1, 0));
}

TEST_F(ColorOperations, MaterialFadesTouchOnlyTheRenderersOwnInstance) {
  auto* shared = engine.assets().Add(std::make_unique<eng::Material>("Standard"));
  shared->setColor(Color(0.2f, 0.4f, 0.6f, 1));
  eng::SceneObject& a = Make("A");
  eng::SceneObject& b = Make("B");
  auto* ra = a.AddComponent<eng::MeshRenderer>();
  auto* rb = b.AddComponent<eng::MeshRenderer>();
  ra->setSharedMaterial(shared);
  rb->setSharedMaterial(shared);

  // The fade works on an instance belonging to a's renderer, which starts with the shared colour.
  // Writing to the shared material would change b too.
  SorvelTools::OpacityMaterial(a.transform(), 0.5f, 1);
  Frames(4);
  EXPECT_EQ(ra->material()->color(), Color(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_NE(ra->material(), shared);
  EXPECT_EQ(shared->color(), Color(0.2f, 0.4f, 0.6f, 1));
  EXPECT_EQ(rb->sharedMaterial(), shared);

  SorvelTools::ColorMaterial(a.transform(), Color::black(), Color::white(), 1);
  // A quarter of the way from black to white. From the current colour, red would be 0.2 + 0.8 *
  // 0.25 = 0.4 and alpha 0.625.
  EXPECT_EQ(ra->material()->color(), Color(0.25f, 0.25f, 0.25f, 1)) << "start override";
}

TEST_F(ColorOperations, InterpolationsLastValueIsThatOfTheStepPassingTheEnd) {
  struct Case {
    SorvelTools::EaseMethod ease;
    float last;
  };
  // Linear reaches 10; EaseInElastic gives -1 at progress 1.1, clamped: the start.
  for (const Case& c : {Case{nullptr, 10}, Case{Easing::EaseInElastic, 0}}) {
    std::vector<float> values;
    int done = 0;
    SorvelTools::Interp([&](float v) { values.push_back(v); }, 0, 10, 1, 0, c.ease, [&] {
      ++done;
      EXPECT_EQ(values.back(), c.last);
    });
    Frames(2);
    // Progress was 0.75, so this longer frame passes the end instead of landing on it.
    Frames(1, 0.35f);  // progress 1.1
    Frames(3);
    // One value each at progress 0.25, 0.5, 0.75 and 1.1. The exact end is not written afterwards,
    // so an ease whose last value is not 1 leaves the receiver away from it.
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(values.back(), c.last);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(ColorOperations, InterpolationWithNoDurationCallsOnceThenCompletes) {
  std::vector<float> values;
  int done = 0;
  SorvelTools::Interp([&](float v) { values.push_back(v); }, 0, 10, 0, 0, nullptr, [&] { ++done; });
  EXPECT_EQ(values, std::vector<float>{10});
  // The value arrives inside the call, but the completion needs a later frame, unlike a shake with
  // no swings.
  EXPECT_EQ(done, 0);
  Frames(2);
  EXPECT_EQ(values.size(), 1u);
  EXPECT_EQ(done, 1);
}

}  // namespace
