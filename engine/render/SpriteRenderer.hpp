#pragma once
// Draws a sprite at its transform, tinted by `color`.
#include "engine/reflect/EnumNames.hpp"
#include "engine/math/Color.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace eng {

enum class SpriteMaskInteraction { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

class SpriteRenderer : public Renderer {
  CG_OBJECT(SpriteRenderer)
 public:
  Ref<Sprite> sprite;
  Color color = Color::white();
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  bool flipX = false;
  bool flipY = false;

  // World axis-aligned bounds of the sprite; a point at the transform without a sprite.
  Bounds bounds() const override;
  void AppendDrawItems(DrawListBuilder& b) const override;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::SpriteMaskInteraction, {"None", eng::SpriteMaskInteraction::None}, {"VisibleInsideMask", eng::SpriteMaskInteraction::VisibleInsideMask}, {"VisibleOutsideMask", eng::SpriteMaskInteraction::VisibleOutsideMask});
