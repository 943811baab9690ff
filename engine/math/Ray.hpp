#pragma once
// A half-line: where a pick or a cast starts and which way it goes.
#include "engine/math/Vector.hpp"

namespace eng {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
