#include "engine/runtime/Random.hpp"

#include <cmath>

namespace eng {

namespace {
struct State {
  uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Random::InitState(int seed) {
  State& s = S();
  // Spread the seed over the state (multiplier of a standard MT seeding).
  s.x = static_cast<uint32_t>(seed);
  s.y = s.x * 1812433253u + 1;
  s.z = s.y * 1812433253u + 1;
  s.w = s.z * 1812433253u + 1;
  if ((s.x | s.y | s.z | s.w) == 0) s.w = 1;
}

uint32_t Random::Next() {
  State& s = S();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ (t ^ (t >> 8));
  return s.w;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

float Random::value() { return static_cast<float>(Next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector2 Random::insideUnitCircle() {
  float a = value() * 6.2831853f, r = std::sqrt(value());
  return {std::cos(a) * r, std::sin(a) * r};
}

Vector3 Random::onUnitSphere() {
  float z = Range(-1.0f, 1.0f), a = value() * 6.2831853f, r = std::sqrt(1 - z * z);
  return {std::cos(a) * r, std::sin(a) * r, z};
}

Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Quaternion Random::rotation() { return Quaternion::Euler(Range(0.f, 360.f), Range(0.f, 360.f), Range(0.f, 360.f)); }

}  // namespace eng
