/*
 * Keeps an enabled mask listed in the RenderRegistry and derives its world box from the sprite, or
 * a zero-size box at its position when it has none.
 */
#include "engine/render/SpriteMask.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/BoundsUtil.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(SpriteMask, Behaviour, "SpriteMask") {
  b.designerTime();  // drawn in a designer-time load
  b.field("sprite", &SpriteMask::sprite);
  b.field("alphaCutoff", &SpriteMask::alphaCutoff);
}

Bounds SpriteMask::bounds() const {
  const Sprite* s = sprite.get();
  if (!s) return Bounds(transform().position(), Vector3{});
  return WorldBounds(transform(), s->bounds());
}

void SpriteMask::OnEnabled() { RenderRegistry::Get(this)->Add(*this); }
void SpriteMask::OnDisabled() {
  // Find can come back null, and then there is no list to leave.
  if (auto* r = RenderRegistry::Find(this)) r->Remove(*this);
}

}  // namespace eng
