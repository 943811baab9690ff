#pragma once
// What a 3D physics field read from a file may hold. Bullet has no use for
// NaN or infinities (one spreads through the whole island of bodies), so a
// scene file whose physics numbers pass these is refused with the field's
// JSON path. Sizes keep their old meaning inside the range: a zero or
// negative box size is still a 1e-4 box.
#include <cstddef>

namespace eng::physics {

// Sizes and offsets (collider sizes and centres, wheel radius, controller sizes), in units.
inline constexpr double kMaxSize = 1e6;
// Masses, drags, springs, dampers, forces and torques.
inline constexpr double kMaxAmount = 1e9;
// A shape's parameters at its object's scale (half sizes, radii, the scale
// of a mesh): past this, or not finite, the collider gets no shape (one
// error). A 3e38 scale set by code makes sizes Bullet's bounds overflow on.
inline constexpr double kMaxShapeSize = 1e9;
// A convex hull is computed from at most this many mesh vertices (about 50 MB
// of hull work); a larger mesh gets no shape, with an error.
inline constexpr std::size_t kMaxConvexHullVertices = 100000;

}  // namespace eng::physics
