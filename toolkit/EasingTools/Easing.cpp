/*
 * Maps a progress value to an eased factor through stateless functions that share only constants.
 * The in-out curves, apart from the sine one, split at 0.5 and scale each side to half height so
 * that the two meet there. Back and elastic curves leave the 0 to 1 range on the way. The bounce
 * family rests on EaseOutBounce, which the other two mirror or halve.
 */
#include "toolkit/EasingTools/Easing.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>

// The curves' results are part of the toolkit's contract, so the build must
// not widen, fuse or reorder the float arithmetic below.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float at every step");
#ifdef __FAST_MATH__
#error "Easing.cpp must not be built with fast-math"
#endif

namespace SorvelLibrary::Core::EasingTools {

// Pins the derived constants to exact bits: an edit to PI or c1 that moves them stops the build
// instead of quietly shifting the curves.
static_assert(__builtin_bit_cast(std::uint32_t, Easing::c5) == 0x3FB2B8C3u);
static_assert(__builtin_bit_cast(std::uint32_t, Easing::c2) == 0x402612FFu);

namespace {

// Every maths-library call goes through these float overloads: the curves'
// last bits follow the library's float functions, and std::pow(float, int)
// would quietly compute in double.
inline float Sin(float v) { return std::sin(v); }
inline float Cos(float v) { return std::cos(v); }
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Pow(float base, float exponent) { return std::pow(base, exponent); }
inline float Exp2(float v) { return std::exp2(v); }

// The bounce is four parabolas of equal steepness; kBounce1 to kBounce3 are the seams between
// them, and each kBounceOff value is the lowest point of a later arc.
constexpr float kBounceFactor = 7.5625f;
constexpr float kBounce1 = 1.0f / 2.75f;       // 0.36363637
constexpr float kBounce2 = 2.0f / 2.75f;       // 0.72727275
constexpr double kBounce3 = 2.5 / 2.75;        // 0.9090909090909091, compared in double
constexpr float kBounceOff2 = 1.5f / 2.75f;    // 0.54545456
constexpr float kBounceOff3 = 2.25f / 2.75f;   // 0.8181818
constexpr float kBounceOff4 = 2.625f / 2.75f;  // 0.95454544

// Doubling a float is exact, so folding the 2 of 2x into the constant leaves the product's bits
// unchanged.
constexpr float kBackC2Plus1 = Easing::c2 + 1.0f;      // 3.5949094
constexpr float kBackC2Plus1x2 = kBackC2Plus1 * 2.0f;  // 7.1898189

static_assert(kBounce1 == 0.36363637f && kBounce2 == 0.72727275f);
static_assert(kBounceOff2 == 0.54545456f && kBounceOff3 == 0.8181818f && kBounceOff4 == 0.95454544f);
static_assert(kBackC2Plus1x2 == 7.1898189f);

}  // namespace

float Easing::EaseLinear(float x) { return x; }

float Easing::EaseInSine(float x) { return 1.0f - Cos((x * PI) / 2.0f); }
float Easing::EaseOutSine(float x) { return Sin((x * PI) / 2.0f); }
float Easing::EaseInOutSine(float x) { return -(Cos(PI * x) - 1.0f) / 2.0f; }

float Easing::EaseInQuad(float x) { return x * x; }
float Easing::EaseOutQuad(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }
// At 0.5 both branches give 0.5. For x = 0.75, y is 0.5 and the result is 1 - 0.125 = 0.875.
float Easing::EaseInOutQuad(float x) {
  if (x < 0.5f) return 2.0f * x * x;
  const float y = 2.0f - 2.0f * x;
  return 1.0f - y * y / 2.0f;
}

float Easing::EaseInCubic(float x) { return x * x * x; }
float Easing::EaseOutCubic(float x) { return 1.0f - Pow(1.0f - x, 3.0f); }
float Easing::EaseInOutCubic(float x) {
  if (x < 0.5f) return 4.0f * x * x * x;
  return 1.0f - Pow(2.0f - 2.0f * x, 3.0f) / 2.0f;
}

float Easing::EaseInQuart(float x) { return x * x * x * x; }
float Easing::EaseOutQuart(float x) { return 1.0f - Pow(1.0f - x, 4.0f); }
float Easing::EaseInOutQuart(float x) {
  if (x < 0.5f) return 8.0f * x * x * x * x;
  return 1.0f - Pow(2.0f - 2.0f * x, 4.0f) / 2.0f;
}

float Easing::EaseInQuint(float x) { return x * x * x * x * x; }
float Easing::EaseOutQuint(float x) { return 1.0f - Pow(1.0f - x, 5.0f); }
float Easing::EaseInOutQuint(float x) {
  if (x < 0.5f) return 16.0f * x * x * x * x * x;
  return 1.0f - Pow(2.0f - 2.0f * x, 5.0f) / 2.0f;
}

// The exact ends are special-cased because 2^-10 is not 0.
float Easing::EaseInExpo(float x) {
  if (x == 0.0f) return 0.0f;
  return Exp2(10.0f * x - 10.0f);
}
// Only the far end needs a guard: x = 0 already gives 1 - 1 = 0, while x = 1 would stop at about
// 0.99902.
float Easing::EaseOutExpo(float x) {
  if (x == 1.0f) return 1.0f;
  return 1.0f - Exp2(-10.0f * x);
}
float Easing::EaseInOutExpo(float x) {
  if (x == 0.0f) return 0.0f;
  if (x == 1.0f) return 1.0f;
  if (x < 0.5f) return Exp2(20.0f * x - 10.0f) / 2.0f;
  return (2.0f - Exp2(10.0f - 20.0f * x)) / 2.0f;
}

// Progress above 1 makes the root's argument negative and the result NaN, unlike the polynomial
// curves, which extrapolate.
float Easing::EaseInCirc(float x) { return 1.0f - Sqrt(1.0f - x * x); }
float Easing::EaseOutCirc(float x) {
  const float y = x - 1.0f;
  return Sqrt(1.0f - y * y);
}
float Easing::EaseInOutCirc(float x) {
  if (x < 0.5f) {
    const float y = 2.0f * x;
    return (1.0f - Sqrt(1.0f - y * y)) / 2.0f;
  }
  const float y = 2.0f - 2.0f * x;
  return (Sqrt(1.0f - y * y) + 1.0f) / 2.0f;
}

// Dips below zero before rising: x = 0.5 gives about 0.3377 - 0.4254 = -0.0877.
float Easing::EaseInBack(float x) { return c3 * x * x * x - c1 * x * x; }
float Easing::EaseOutBack(float x) {
  const float y = x - 1.0f;
  // y is negative for every progress below 1, and the power function's
  // negative-base path costs about twice its positive one; an odd power
  // only carries the sign, so the bits are the same.
  const float cube = std::copysign(Pow(std::fabs(y), 3.0f), y);
  return 1.0f + c3 * cube + c1 * y * y;
}
float Easing::EaseInOutBack(float x) {
  if (x < 0.5f) {
    const float y = 2.0f * x;
    return y * y * (kBackC2Plus1x2 * x - c2) / 2.0f;
  }
  const float y = 2.0f * x - 2.0f;
  return (y * y * (kBackC2Plus1 * y + c2) + 2.0f) / 2.0f;
}

// A sine wave under an exponential envelope. Without the guards, x = 0 would give about -0.0005,
// and x = 1 would depend on the sine's rounding.
float Easing::EaseInElastic(float x) {
  if (x == 0.0f) return 0.0f;
  if (x == 1.0f) return 1.0f;
  return -Exp2(10.0f * x - 10.0f) * Sin((10.0f * x - 10.75f) * c4);
}
float Easing::EaseOutElastic(float x) {
  if (x == 0.0f) return 0.0f;
  if (x == 1.0f) return 1.0f;
  return Exp2(-10.0f * x) * Sin((10.0f * x - 0.75f) * c4) + 1.0f;
}
float Easing::EaseInOutElastic(float x) {
  if (x == 0.0f) return 0.0f;
  if (x == 1.0f) return 1.0f;
  // Both halves share this wave; at x = 0.5 it is about -1, which brings either branch to about
  // 0.5.
  const float wave = Sin((20.0f * x - 11.125f) * c5);
  if (x < 0.5f) return -(Exp2(20.0f * x - 10.0f) * wave) / 2.0f;
  return Exp2(10.0f - 20.0f * x) * wave / 2.0f + 1.0f;
}

float Easing::EaseInBounce(float x) { return 1.0f - EaseOutBounce(1.0f - x); }
// Neighbouring arcs meet at about 1, and the later ones dip to 0.75, 0.9375 and 0.984375. For x =
// 0.5 the second arc gives about 0.0156 + 0.75 = 0.7656.
float Easing::EaseOutBounce(float x) {
  if (x < kBounce1) return kBounceFactor * x * x;
  if (x < kBounce2) {
    const float y = x - kBounceOff2;
    return kBounceFactor * y * y + 0.75f;
  }
  if (static_cast<double>(x) < kBounce3) {
    const float y = x - kBounceOff3;
    return kBounceFactor * y * y + 0.9375f;
  }
  const float y = x - kBounceOff4;
  return kBounceFactor * y * y + 0.984375f;
}
// The first half plays the bounce backwards: x = 0.25 evaluates EaseOutBounce(0.5), about 0.7656,
// and returns about 0.1172.
float Easing::EaseInOutBounce(float x) {
  if (x < 0.5f) return (1.0f - EaseOutBounce(1.0f - 2.0f * x)) / 2.0f;
  return (1.0f + EaseOutBounce(2.0f * x - 1.0f)) / 2.0f;
}

}  // namespace SorvelLibrary::Core::EasingTools
