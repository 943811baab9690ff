#pragma once
// Two-dimensional Perlin noise in about [0, 1] (0.5 at every lattice point):
// the library's gradient noise, whose native range is [-1, 1], moved and
// halved so callers can use it as a plain weight.
namespace eng::math {

float PerlinNoise(float x, float y);

}  // namespace eng::math
