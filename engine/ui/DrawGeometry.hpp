#pragma once
// CPU-side geometry of what the backend draws: vertices in a 2D plane with
// texture coordinates, coordinates across the sprite (0..1, for gradients),
// and a straight (not premultiplied) colour.
#include <cstdint>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/DrawList.hpp"  // DrawVertex

namespace eng {

class Image;

// Triangles in a local space, before the object's transform.
struct LocalMesh {
  struct V {
    Vector2 pos, uv, local;
  };
  std::vector<V> verts;
  std::vector<uint32_t> indices;
  void clear() {
    verts.clear();
    indices.clear();
  }
  void AddQuad(Rect pos, Rect uv, Rect local = {0, 0, 1, 1});
};

// The image's triangles inside `rect` (local space) using `uv` of its sprite:
// the whole rectangle, or the filled part for Image::Type::Filled.
void BuildImageMesh(const Image& img, Rect rect, Rect uv, LocalMesh& out);

// Shrinks `rect` to the sprite's aspect ratio about the pivot (preserveAspect).
Rect FitAspect(Rect rect, float spriteAspect, Vector2 pivot);

}  // namespace eng
