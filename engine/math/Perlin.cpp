#include "engine/math/Perlin.hpp"

namespace eng::math::perlin_detail {
namespace {

// floor() without the library call where the integer cast is exact.
float Floor(float v) {
  if (!(std::fabs(v) < 1073741824.0f)) return std::floor(v);
  float t = static_cast<float>(static_cast<int64_t>(v));
  return t > v ? t - 1 : t;
}

// Cells repeat every 256. Beyond 2^30 fmod, exact but slow, keeps the cast
// from overflowing.
int Wrap(float cell) {
  if (std::fabs(cell) < 1073741824.0f) return static_cast<int>(static_cast<int64_t>(cell) & 255);
  float m = std::fmod(cell, 256.0f);
  return static_cast<int>(m < 0 ? m + 256.0f : m) & 255;
}

}  // namespace

float PerlinNoiseAnywhere(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;  // no lattice cell to stand in
  const float fx = Floor(x), fy = Floor(y);
  return Blend(x, y, fx, fy, Wrap(fx), Wrap(fy));
}

}  // namespace eng::math::perlin_detail
