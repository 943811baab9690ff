/*
 * Checks how an ease stores what it is given: nothing, a plain function, or a callable with
 * captured state. Compile-time checks reject unsuitable types, then the tests call each form and
 * ask for its function pointer. Ownership is followed through the use count of a shared pointer
 * captured by the callable.
 */
#include "toolkit/Core/EaseMethod.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "toolkit/EasingTools/Easing.hpp"

namespace {

using SorvelLibrary::Core::EaseMethod;
using SorvelLibrary::Core::EasingTools::Easing;

// Eases are evaluated through a const reference; a callable that changes
// itself on each call cannot be an ease.
static_assert(!std::is_constructible_v<EaseMethod, decltype([n = 0.0f](float x) mutable { return x + n++; })>);
// An empty ease comes from nullptr; an integer is not accepted in its place.
static_assert(!std::is_constructible_v<EaseMethod, int>);

TEST(EaseMethod, EmptyEasesAreNullAndActLinear) {
  // A typed null pointer takes a different route in than nullptr, yet must end up just as empty.
  EaseMethod::Function none = nullptr;
  for (const EaseMethod& ease : {EaseMethod(), EaseMethod(nullptr), EaseMethod(none)}) {
    EXPECT_FALSE(ease);
    EXPECT_TRUE(ease == nullptr);
    EXPECT_EQ(ease(0.3f), 0.3f);
  }
}

TEST(EaseMethod, PlainFunctionsAndCapturelessLambdasAreHeldAsFunctions) {
  const EaseMethod curve = Easing::EaseOutQuad;
  EXPECT_EQ(curve.AsFunction(), &Easing::EaseOutQuad);
  EXPECT_EQ(curve(0.3f), Easing::EaseOutQuad(0.3f));

  const EaseMethod lambda = [](float x) { return x * 0.5f; };
  // Without captures the lambda converts to a function pointer, so no callable needs storing.
  ASSERT_NE(lambda.AsFunction(), nullptr);
  EXPECT_TRUE(lambda != nullptr);
  EXPECT_EQ(lambda(0.5f), 0.25f);
}

struct Gain {
  float gain;
  float Evaluate(float x) const { return x * gain; }
};

TEST(EaseMethod, BoundCallablesAreCopiedAndReleasedWithTheirEase) {
  auto curve = std::make_shared<Gain>(Gain{0.5f});
  {
    EaseMethod bound = [curve](float x) { return curve->Evaluate(x); };
    EXPECT_TRUE(bound);
    EXPECT_EQ(bound.AsFunction(), nullptr);
    EXPECT_EQ(bound(0.5f), 0.25f);
    // One count for curve and one for the lambda inside bound.
    EXPECT_EQ(curve.use_count(), 2);

    EaseMethod copy = bound;
    EaseMethod moved = std::move(copy);
    EXPECT_EQ(moved(0.5f), 0.25f);

    bound = Easing::EaseLinear;  // replacing a callable releases it
    EXPECT_EQ(bound(0.5f), 0.5f);
    EaseMethod& same = moved;
    moved = same;  // self-assignment keeps the callable
    EXPECT_EQ(moved(0.5f), 0.25f);
    copy = moved;
    bound = copy;  // callable over function
    copy = nullptr;
    EXPECT_FALSE(copy);
    EXPECT_EQ(bound(0.5f), 0.25f);
    EXPECT_EQ(curve.use_count(), 3);  // curve, moved, bound
  }
  EXPECT_EQ(curve.use_count(), 1);
}

}  // namespace
