/*
 * Shapes the outputs of one shared generator into ranges, points and rotations, so each draw
 * shifts what later callers get.
 */
#include "engine/runtime/Random.hpp"

#include <cmath>

#include "engine/math/Xorshift128.hpp"

namespace eng {

namespace {
Xorshift128& S() {
  static Xorshift128 s;
  return s;
}
}  // namespace

void Random::InitState(int seed) { S().Seed(static_cast<uint32_t>(seed)); }

uint32_t Random::Next() { return S().Next(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened to 64 bits because the span can exceed int: from -2000000000 to 2000000000 it is
  // 4000000000.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

float Random::value() { return static_cast<float>(Next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector2 Random::insideUnitCircle() {
  // The square root spreads points evenly over the area; a plain radius would crowd the centre.
  float a = value() * 6.2831853f, r = std::sqrt(value());
  return {std::cos(a) * r, std::sin(a) * r};
}

Vector3 Random::onUnitSphere() {
  float z = Range(-1.0f, 1.0f), a = value() * 6.2831853f, r = std::sqrt(1 - z * z);
  return {std::cos(a) * r, std::sin(a) * r, z};
}

// The cube root does the same for volume.
Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Quaternion Random::rotation() { return Quaternion::Euler(Range(0.f, 360.f), Range(0.f, 360.f), Range(0.f, 360.f)); }

}  // namespace eng
