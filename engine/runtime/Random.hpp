#pragma once
// The engine's global random generator (xorshift128, seedable).
// Game code that wants a fresh generator uses the standard library's instead.
#include <cstdint>

#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"

namespace eng {

class Random {
 public:
  static void InitState(int seed);
  // Integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  // Float in [min, max] (both ends included).
  static float Range(float min, float max);
  static float value();  // [0, 1]
  static Vector2 insideUnitCircle();
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Quaternion rotation();

 private:
  static uint32_t Next();
};

}  // namespace eng
