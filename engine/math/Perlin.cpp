#include "engine/math/Perlin.hpp"

#include <stb/stb_perlin.h>

namespace eng::math {

float PerlinNoise(float x, float y) {
  // z = 0 is a lattice plane, so the 3D noise reduces to a 2D one there.
  return stb_perlin_noise3(x, y, 0.0f, 0, 0, 0) * 0.5f + 0.5f;
}

}  // namespace eng::math
