#pragma once
// Where the coloring camera may look: its view stays inside the border
// sprite, shared by panning and pinching so both stop at the same edges.
#include "engine/math/Bounds.hpp"
#include "engine/math/Vector.hpp"

namespace coloring {

// Pan limits: lo if v < lo, otherwise hi if v > hi (so a border narrower
// than the view pins to one side), otherwise v.
inline float ClampPan(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// The camera position nearest `p` whose view (half height `ortho`, width over
// height `aspect`) lies inside `border`; z is kept.
inline eng::Vector3 ClampView(eng::Vector3 p, const eng::Bounds& border, float ortho, float aspect) {
  return {ClampPan(p.x, border.min().x + ortho * aspect, border.max().x - ortho * aspect),
          ClampPan(p.y, border.min().y + ortho, border.max().y - ortho), p.z};
}

// The largest half height whose view fits inside `border` at `aspect`.
inline float FittingOrtho(const eng::Bounds& border, float aspect) {
  const float byHeight = border.size().y / 2, byWidth = border.size().x / (2 * aspect);
  return byHeight < byWidth ? byHeight : byWidth;
}

}  // namespace coloring
