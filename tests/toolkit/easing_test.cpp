#include "toolkit/EasingTools/Easing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

// The reference below must round exactly like Easing.cpp: no fused multiply-add.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

using SorvelLibrary::Core::EasingTools::Easing;

std::uint32_t Bits(float v) { return __builtin_bit_cast(std::uint32_t, v); }

// Maths calls take their argument through a volatile so the compiler cannot
// evaluate them at build time, where its rounding can differ from the maths
// library's at run time (powf is not always correctly rounded).
float Opaque(float v) {
  volatile float copy = v;
  return copy;
}
float Sin(float v) { return std::sin(Opaque(v)); }
float Cos(float v) { return std::cos(Opaque(v)); }
float Sqrt(float v) { return std::sqrt(Opaque(v)); }
float Pow(float b, float e) { return std::pow(Opaque(b), e); }
float Exp2(float v) { return std::exp2(Opaque(v)); }

// The curves restated from their definition table, one line each, sharing
// nothing with the code under test.
namespace ref {
constexpr float pi = 3.1415927f;
constexpr float c1 = 1.70158f;
constexpr float c2 = c1 * 1.525f;
constexpr float c3 = c1 + 1;
constexpr float c4 = (2 * pi) / 3;
constexpr float c5 = (2 * pi) / 4.5f;

float OutBounce(float x) {
  const float n = 7.5625f;
  if (x < 0.36363637f) return n * x * x;
  if (x < 0.72727275f) return n * (x - 0.54545456f) * (x - 0.54545456f) + 0.75f;
  if (x < 0.9090909090909091) return n * (x - 0.8181818f) * (x - 0.8181818f) + 0.9375f;
  return n * (x - 0.95454544f) * (x - 0.95454544f) + 0.984375f;
}

float Curve(int id, float x) {
  switch (id) {
    case 0: return x;
    case 1: return 1 - Cos(x * pi / 2);
    case 2: return Sin(x * pi / 2);
    case 3: return -(Cos(pi * x) - 1) / 2;
    case 4: return x * x;
    case 5: return 1 - (1 - x) * (1 - x);
    case 6: return x < 0.5f ? 2 * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) / 2;
    case 7: return x * x * x;
    case 8: return 1 - Pow(1 - x, 3);
    case 9: return x < 0.5f ? 4 * x * x * x : 1 - Pow(2 - 2 * x, 3) / 2;
    case 10: return x * x * x * x;
    case 11: return 1 - Pow(1 - x, 4);
    case 12: return x < 0.5f ? 8 * x * x * x * x : 1 - Pow(2 - 2 * x, 4) / 2;
    case 13: return x * x * x * x * x;
    case 14: return 1 - Pow(1 - x, 5);
    case 15: return x < 0.5f ? 16 * x * x * x * x * x : 1 - Pow(2 - 2 * x, 5) / 2;
    case 16: return x == 0 ? 0 : Exp2(10 * x - 10);
    case 17: return x == 1 ? 1 : 1 - Exp2(-10 * x);
    case 18:
      return x == 0 ? 0 : x == 1 ? 1 : x < 0.5f ? Exp2(20 * x - 10) / 2 : (2 - Exp2(10 - 20 * x)) / 2;
    case 19: return 1 - Sqrt(1 - x * x);
    case 20: return Sqrt(1 - (x - 1) * (x - 1));
    case 21:
      return x < 0.5f ? (1 - Sqrt(1 - (2 * x) * (2 * x))) / 2
                      : (Sqrt(1 - (2 - 2 * x) * (2 - 2 * x)) + 1) / 2;
    case 22: return c3 * x * x * x - c1 * x * x;
    case 23: return 1 + c3 * Pow(x - 1, 3) + c1 * (x - 1) * (x - 1);
    case 24:
      return x < 0.5f ? (2 * x) * (2 * x) * (7.1898189f * x - c2) / 2
                      : ((2 * x - 2) * (2 * x - 2) * ((c2 + 1) * (2 * x - 2) + c2) + 2) / 2;
    case 25: return x == 0 ? 0 : x == 1 ? 1 : -Exp2(10 * x - 10) * Sin((10 * x - 10.75f) * c4);
    case 26: return x == 0 ? 0 : x == 1 ? 1 : Exp2(-10 * x) * Sin((10 * x - 0.75f) * c4) + 1;
    case 27:
      return x == 0   ? 0
             : x == 1 ? 1
             : x < 0.5f ? -(Exp2(20 * x - 10) * Sin((20 * x - 11.125f) * c5)) / 2
                        : Exp2(10 - 20 * x) * Sin((20 * x - 11.125f) * c5) / 2 + 1;
    case 28: return 1 - OutBounce(1 - x);
    case 29: return OutBounce(x);
    case 30: return x < 0.5f ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
  }
  return std::numeric_limits<float>::quiet_NaN();
}
}  // namespace ref

struct Curve {
  const char* name;
  float (*ease)(float);
};

const Curve kCurves[] = {
    {"EaseLinear", Easing::EaseLinear},         {"EaseInSine", Easing::EaseInSine},
    {"EaseOutSine", Easing::EaseOutSine},       {"EaseInOutSine", Easing::EaseInOutSine},
    {"EaseInQuad", Easing::EaseInQuad},         {"EaseOutQuad", Easing::EaseOutQuad},
    {"EaseInOutQuad", Easing::EaseInOutQuad},   {"EaseInCubic", Easing::EaseInCubic},
    {"EaseOutCubic", Easing::EaseOutCubic},     {"EaseInOutCubic", Easing::EaseInOutCubic},
    {"EaseInQuart", Easing::EaseInQuart},       {"EaseOutQuart", Easing::EaseOutQuart},
    {"EaseInOutQuart", Easing::EaseInOutQuart}, {"EaseInQuint", Easing::EaseInQuint},
    {"EaseOutQuint", Easing::EaseOutQuint},     {"EaseInOutQuint", Easing::EaseInOutQuint},
    {"EaseInExpo", Easing::EaseInExpo},         {"EaseOutExpo", Easing::EaseOutExpo},
    {"EaseInOutExpo", Easing::EaseInOutExpo},   {"EaseInCirc", Easing::EaseInCirc},
    {"EaseOutCirc", Easing::EaseOutCirc},       {"EaseInOutCirc", Easing::EaseInOutCirc},
    {"EaseInBack", Easing::EaseInBack},         {"EaseOutBack", Easing::EaseOutBack},
    {"EaseInOutBack", Easing::EaseInOutBack},   {"EaseInElastic", Easing::EaseInElastic},
    {"EaseOutElastic", Easing::EaseOutElastic}, {"EaseInOutElastic", Easing::EaseInOutElastic},
    {"EaseInBounce", Easing::EaseInBounce},     {"EaseOutBounce", Easing::EaseOutBounce},
    {"EaseInOutBounce", Easing::EaseInOutBounce},
};
static_assert(std::size(kCurves) == 31);

std::vector<float> TablePoints() {
  std::vector<float> points = {
      0.0f, -0.0f, 0.25f, 0.5f, std::nextafter(0.5f, 0.0f), 0.75f, 1.0f, 1.1f, -0.1f,
      std::numeric_limits<float>::quiet_NaN(),
      // The power function and a plain product round differently here, and
      // so do the float and double power functions: the out halves must use
      // the float power function.
      0.9f, 0x1.26eabap-2f, 0x1.69005ap-3f, 0x1.7885f8p-3f,  // 1 - x
      0x1.008c9ap-1f, 0x1.023c4p-1f, 0x1.00b53cp-1f,         // 2 - 2x
  };
  // A progress equal to a bounce threshold takes the next branch; the third
  // threshold is compared in double and must split where the float would.
  for (float threshold : {0.36363637f, 0.72727275f, 0.90909094f}) {
    points.push_back(std::nextafter(threshold, 0.0f));
    points.push_back(threshold);
    points.push_back(std::nextafter(threshold, 1.0f));
  }
  // A sweep catches regrouped products and wider maths calls, which differ
  // from the definition only in the last bit and only at some inputs.
  for (int i = 0; i <= 1100; ++i) points.push_back(static_cast<float>(i) / 1000.0f);
  return points;
}

TEST(Easing, EveryCurveMatchesItsDefinitionBitForBit) {
  for (int id = 0; id < 31; ++id) {
    for (float x : TablePoints()) {
      const float got = kCurves[id].ease(x);
      const float want = ref::Curve(id, x);
      const bool same = (std::isnan(got) && std::isnan(want)) || Bits(got) == Bits(want);
      EXPECT_TRUE(same) << kCurves[id].name << "(" << std::hexfloat << x << ") = " << got
                        << ", expected " << want;
    }
  }
}

TEST(Easing, ConstantsHaveTheirExactBitPatterns) {
  EXPECT_EQ(Bits(Easing::PI), 0x40490FDBu);
  EXPECT_EQ(Bits(Easing::c1), 0x3FD9CD60u);
  EXPECT_EQ(Bits(Easing::c2), 0x402612FFu);  // 2.5949094
  EXPECT_EQ(Bits(Easing::c3), 0x402CE6B0u);  // 2.70158
  EXPECT_EQ(Bits(Easing::c4), 0x40060A92u);  // 2.0943952
  EXPECT_EQ(Bits(Easing::c5), 0x3FB2B8C3u);  // one ulp above the float nearest 2*pi/4.5
}

// Values worked out separately in exact arithmetic, independent of both
// implementations above.
TEST(Easing, EndsAndMidpointsAreExact) {
  for (auto ease : {Easing::EaseInExpo, Easing::EaseInOutExpo, Easing::EaseInElastic,
                    Easing::EaseOutElastic, Easing::EaseInOutElastic}) {
    EXPECT_EQ(Bits(ease(0.0f)), 0u);
    EXPECT_EQ(ease(1.0f), 1.0f);
  }
  EXPECT_EQ(Easing::EaseOutExpo(1.0f), 1.0f);
  EXPECT_EQ(Easing::EaseInOutQuad(0.5f), 0.5f);
  EXPECT_EQ(Easing::EaseInOutCubic(0.5f), 0.5f);
  // Just below one half still takes the first formula.
  EXPECT_EQ(Easing::EaseInOutQuad(std::nextafter(0.5f, 0.0f)), 0x1.fffffcp-2f);
  // 7.5625 * (1 - 0.95454544)^2 + 0.984375 rounds to exactly 1.
  EXPECT_EQ(Easing::EaseOutBounce(1.0f), 1.0f);
  EXPECT_EQ(Easing::EaseInBounce(0.0f), 0.0f);
}

TEST(Easing, ProgressPastOneIsEvaluatedAsWritten) {
  EXPECT_NEAR(Easing::EaseOutSine(1.1f), 0.988f, 5e-4f);
  EXPECT_NEAR(Easing::EaseOutBack(1.1f), 1.0197f, 5e-5f);
  EXPECT_EQ(Easing::EaseInExpo(1.1f), 2.0f);
  EXPECT_EQ(Easing::EaseInElastic(1.1f), -1.0f);
  EXPECT_TRUE(std::isnan(Easing::EaseInCirc(1.1f)));
  EXPECT_TRUE(std::isnan(Easing::EaseOutBounce(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
