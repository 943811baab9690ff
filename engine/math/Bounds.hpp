/*
 * Gives boxes and rectangles with containment and overlap tests. Bounds stores centre and half
 * size and derives its corners on demand, so growing a box goes through min() and max() and back
 * through SetMinMax. Rect stores a corner and its size, and treats its edges differently.
 */
#pragma once
// Axis-aligned bounds (centre and extents) and 2D rectangles.
#include <algorithm>

#include "engine/math/Vector.hpp"

namespace eng {

struct Bounds {
  Vector3 center;
  Vector3 extents;
  constexpr Bounds() = default;
  // Takes the full size, not the extents: a size of 2 stores extents of 1.
  constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  // Expects mn <= mx on each axis; swapped corners give negative extents, and Contains then fails
  // for every point.
  void SetMinMax(Vector3 mn, Vector3 mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }
  bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  // Inclusive, so boxes that only share a face intersect.
  bool Intersects(const Bounds& o) const {
    Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  // The old box always stays inside. Growing x from [-1, 1] to take in 3 gives [-1, 3], stored as
  // centre 1 and extent 2.
  void Encapsulate(Vector3 p) {
    Vector3 a = min(), b = max();
    SetMinMax({std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)},
              {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)});
  }
  void Encapsulate(const Bounds& o) {
    Encapsulate(o.min());
    Encapsulate(o.max());
  }
  constexpr bool operator==(const Bounds&) const = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // The far edges are excluded, so a point on the border of two adjoining rectangles belongs to
  // just one, and an empty rectangle contains nothing.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace eng
