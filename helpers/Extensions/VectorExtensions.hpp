#pragma once
// Random vectors from the engine random; `vec` is not read. Draws go x, y, z.
#include "engine/math/Vector.hpp"

class VectorExtensions {
 public:
  VectorExtensions() = delete;

  // Each component in [-X, X], [-Y, Y], [-Z, Z].
  static eng::Vector3 RandomVector3(eng::Vector3 vec, float X, float Y, float Z);
  static eng::Vector3 RandomVector3(eng::Vector3 vec, float minX, float maxX, float minY, float maxY, float minZ,
                                    float maxZ);
};
