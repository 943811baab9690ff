/*
 * Computes the eased progress for a time fraction t. EaseValue first settles both ends, then picks
 * a formula by the Ease value, using the helpers in ease_detail for bounces, sixth powers and
 * cheap sines. Many Out curves are their In curve turned round, 1 - f(1 - t), and InOut curves
 * join two half-size parts at t = 0.5. No state is kept, so the result depends on the arguments
 * alone.
 */
#pragma once
// Ease curves of the tween engine: f(0) = 0, f(1) = 1.
#include <cmath>
#include <cstdint>

namespace eng {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  // Steep sixth-power curves: OutFlash covers most of the way in the first
  // fifth of the time ("quick out"); Flash is OutFlash.
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
};
// Taken from the last enumerator, so an ease added after InOutFlash would not be counted; the name
// table in Ease.cpp is sized by this.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

const char* EaseName(Ease e);

namespace ease_detail {
inline constexpr float kPi = 3.14159265358979f;
// Four parabolas of the same steepness n, each later one shifted to its own low point and lifted,
// so that neighbours meet at 1. For t = 0.5 the second applies: n * (0.5 - 1.5 / 2.75)^2 is
// 0.015625, plus 0.75 gives 0.765625.
inline float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
inline float Pow6(float t) {
  float t2 = t * t;
  return t2 * t2 * t2;
}
// sin(x) for |x| <= pi/2 to float precision (Taylor to x^11; error < 6e-8),
// cheaper than the library call that the sine eases would make every frame.
inline float SinHalfPi(float x) {
  float x2 = x * x;
  return x * (1 + x2 * (-1.0f / 6 +
                        x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880 + x2 * (-1.0f / 39916800))))));
}
}  // namespace ease_detail

// t is clamped to [0, 1]; the ends are exact.
inline float EaseValue(Ease e, float t) {
  using namespace ease_detail;
  // The exponential formulas miss the ends slightly, InExpo by 2^-10 at 0, so these two returns
  // are what makes them exact.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      // Equals 1 - cos(t * pi / 2), written as a sine whose argument stays within the range
      // SinHalfPi accepts.
      return 1 - SinHalfPi((1 - t) * kPi * 0.5f);
    case Ease::OutSine:
      return SinHalfPi(t * kPi * 0.5f);
    case Ease::InOutSine:
      return 0.5f + 0.5f * SinHalfPi(kPi * (t - 0.5f));
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at the middle; t = 0.75 gives -1 + 2.5 * 0.75 = 0.875, the mirror of
      // 0.125 at t = 0.25.
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      float u = 1 - t;
      return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8 * t * t * t * t;
      float u = 1 - t;
      return 1 - 8 * u * u * u * u;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = 1 - t;
      return 1 - u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16 * t * t * t * t * t;
      float u = 1 - t;
      return 1 - 16 * u * u * u * u * u;
    }
    case Ease::InExpo:
      return std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
      return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: {
      float u = t - 1;
      return std::sqrt(1 - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
      float u = 2 * t - 2;
      return 0.5f * (std::sqrt(1 - u * u) + 1);
    }
    case Ease::InBack: {
      const float s = 1.70158f;
      // Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
      return t * t * ((s + 1) * t - s);
    }
    case Ease::OutBack: {
      const float s = 1.70158f;
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
      const float s = 1.70158f * 1.525f;
      float u = 2 * t;
      if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
      u -= 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    case Ease::InElastic:
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      const float c = 2 * kPi / 4.5f;
      return t < 0.5f ? -0.5f * std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)
                      : 0.5f * std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c) + 1;
    }
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
    case Ease::InFlash:
      return Pow6(t);
    case Ease::Flash:
    case Ease::OutFlash:
      return 1 - Pow6(1 - t);
    case Ease::InOutFlash:
      // The factor 32 makes each half reach 0.5 at the middle, since 0.5^6 is 1/64.
      return t < 0.5f ? 32 * Pow6(t) : 1 - 32 * Pow6(1 - t);
  }
  // Reached only by a value outside the enum, which then eases linearly.
  return t;
}

}  // namespace eng
