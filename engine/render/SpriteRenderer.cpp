/*
 * Registers the sprite renderer's fields for reflection, takes its world bounds from the sprite
 * through its transform, and hands itself to the draw list builder's Collect.
 */
#include "engine/render/SpriteRenderer.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/BoundsUtil.hpp"
#include "engine/render/DrawList.hpp"

namespace eng {

CG_DEFINE_TYPE(SpriteRenderer, Renderer, "SpriteRenderer") {
  b.field("sprite", &SpriteRenderer::sprite);
  b.field("color", &SpriteRenderer::color);
  b.field("maskInteraction", &SpriteRenderer::maskInteraction);
  b.field("flipX", &SpriteRenderer::flipX);
  b.field("flipY", &SpriteRenderer::flipY);
}

Bounds SpriteRenderer::bounds() const {
  const Sprite* s = sprite.get();
  // Without a sprite there is no local box to transform.
  if (!s) return Renderer::bounds();
  return WorldBounds(transform(), s->bounds());
}

void SpriteRenderer::AppendDrawItems(DrawListBuilder& b) const { b.Collect(*this); }

}  // namespace eng
