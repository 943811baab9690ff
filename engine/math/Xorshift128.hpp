#pragma once
// The engine's random sequence (xorshift128), as a value: the global
// generator (eng::Random) holds one, and so does each particle system, so that
// a seed gives the same numbers wherever it is used.
#include <cstdint>

namespace eng {

struct Xorshift128 {
  uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;

  // Spreads the seed over the state (the multiplier of a standard MT seeding).
  void Seed(uint32_t seed) {
    x = seed;
    y = x * 1812433253u + 1;
    z = y * 1812433253u + 1;
    w = z * 1812433253u + 1;
    if ((x | y | z | w) == 0) w = 1;
  }
  uint32_t Next() {
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ (t ^ (t >> 8));
    return w;
  }
};

}  // namespace eng
