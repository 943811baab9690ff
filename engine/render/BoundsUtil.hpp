#pragma once
#include "engine/math/Bounds.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

// Axis-aligned world bounds of a box given in the local space of matrix `m`.
inline Bounds WorldBounds(const Matrix4x4& m, const Bounds& local) {
  Vector3 c = m.MultiplyPoint(local.center);
  Vector3 e = local.extents;
  // Extents of a transformed box: |M| * e, column by column.
  Vector3 we;
  for (int r = 0; r < 3; ++r)
    we[r] = std::fabs(m.at(r, 0)) * e.x + std::fabs(m.at(r, 1)) * e.y + std::fabs(m.at(r, 2)) * e.z;
  Bounds b;
  b.center = c;
  b.extents = we;
  return b;
}

// Axis-aligned world bounds of a box given in the transform's local space.
inline Bounds WorldBounds(const Transform& t, const Bounds& local) { return WorldBounds(t.localToWorldMatrix(), local); }

}  // namespace eng
