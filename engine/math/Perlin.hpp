#pragma once
// Two-dimensional Perlin noise in about [0, 1], 0.5 at every lattice point
// (improved gradient noise over the reference permutation, eight gradients),
// so callers can use it as a plain weight. Deterministic: the same point
// gives the same value on every platform run.
namespace eng::math {

float PerlinNoise(float x, float y);

}  // namespace eng::math
