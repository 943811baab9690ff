/*
 * A plain RGBA value with per-channel arithmetic, blending and named constants, plus conversion
 * between sRGB-encoded and linear values. The operators treat alpha like any other channel and
 * clamp nothing, so adding two opaque colours gives alpha 2. The Color conversions run the scalar
 * curves on r, g and b and pass alpha through.
 */
#pragma once
// Colours of four 32-bit floats, nominally in [0, 1].
#include <cmath>

#include "engine/math/MathUtil.hpp"

namespace eng {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, math::Clamp01(t)); }
  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // Not the pure {1, 1, 0, 1}, so an exact comparison with that mix fails.
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

// The sRGB transfer curve (IEC 61966-2-1), per channel; alpha is linear in
// both. 0 and 1 map to themselves exactly (float rounding would miss 1).
inline float SrgbToLinear(float v) {
  if (v == 1.0f) return 1.0f;
  // The straight segment also takes negative input, which pow with a fractional exponent could
  // turn into NaN. On the curve, 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}
inline float LinearToSrgb(float v) {
  if (v == 1.0f) return 1.0f;
  // Inverse of the curve above, with the threshold on the linear scale: 0.214 comes back as about
  // 0.5.
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
inline Color SrgbToLinear(Color c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a}; }
inline Color LinearToSrgb(Color c) { return {LinearToSrgb(c.r), LinearToSrgb(c.g), LinearToSrgb(c.b), c.a}; }

}  // namespace eng
