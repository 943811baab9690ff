// The engine's 2D Perlin noise: 0.5 on the lattice, about [0, 1] between,
// continuous, repeating every 256 cells, and safe for any float.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Perlin.hpp"

using eng::math::PerlinNoise;

// Existing coverage here is exact: whole coordinates, negative ones too, land on lattice points,
// where the result must be 0.5.
TEST(PerlinNoise, HalfOnTheLatticeInRangeContinuousAndPeriodic) {
  for (float x : {0.0f, 3.0f, -7.0f, 255.0f})
    for (float y : {0.0f, -1.0f, 12.0f}) EXPECT_FLOAT_EQ(PerlinNoise(x, y), 0.5f);
  float lo = 1, hi = 0;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 200; ++j) {
      // The ranges, x from -17 to about 17.4 and y from -21 to about 22.6, cross zero, so negative
      // cells are covered.
      float x = i * 0.173f - 17, y = j * 0.219f - 21, n = PerlinNoise(x, y);
      lo = std::min(lo, n), hi = std::max(hi, n);
      EXPECT_NEAR(PerlinNoise(x + 1e-3f, y), n, 0.01f);
      EXPECT_NEAR(PerlinNoise(x + 256, y - 512), n, 1e-3f);
    }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // Without these two bounds a function that returned 0.5 everywhere would pass.
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
}

TEST(PerlinNoise, HugeAndNonFiniteCoordinatesGiveAValueInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float v : {1e20f, -1e20f, 3e9f, -3e9f, std::numeric_limits<float>::max(), inf, -inf, std::nanf("")}) {
    float n = PerlinNoise(v, 0.5f);
    // A NaN result fails both comparisons, so this rejects it too.
    EXPECT_TRUE(n >= 0 && n <= 1) << v;
  }
}
