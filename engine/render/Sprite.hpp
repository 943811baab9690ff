#pragma once
// A sprite: a rectangle of a texture with a pivot, drawn at pixelsPerUnit.
#include <memory>

#include "engine/assets/Asset.hpp"
#include "engine/math/Bounds.hpp"
#include "engine/render/Texture.hpp"

namespace eng {

class Sprite : public Asset {
  CG_OBJECT(Sprite)
 public:
  Ref<Texture> texture;
  // In texture pixels, from the bottom-left corner of the texture (y up).
  Rect rect;
  // Normalised within rect: (0.5, 0.5) is the centre, (0, 0) the bottom-left.
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;

  // Local bounds in world units around the pivot (z extent 0).
  Bounds bounds() const;
  // Texture coordinates of rect (u right, v up, 0..1).
  Rect uvRect() const;

  // The whole texture with the pivot at its centre.
  static std::unique_ptr<Sprite> Create(Texture& tex, float pixelsPerUnit = 100);
  static std::unique_ptr<Sprite> Create(Texture& tex, Rect rect, Vector2 pivot, float pixelsPerUnit = 100);
};

}  // namespace eng
