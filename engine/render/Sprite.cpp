#include "engine/render/Sprite.hpp"

#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Sprite, Asset, "Sprite") {
  b.field("texture", &Sprite::texture);
  b.field("rect", &Sprite::rect);
  b.field("pivot", &Sprite::pivot);
  b.field("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

namespace {
// "x.png" as a sprite: the whole texture, pivot at the centre, at 100 pixels
// per unit as drawn (a texture shipped smaller has fewer per unit, so the
// sprite keeps its size).
[[maybe_unused]] const bool kSpriteLoader = [] {
  AssetDatabase::RegisterLoader(Sprite::StaticType(), [](AssetDatabase& db, const std::string& path) {
    auto* tex = dynamic_cast<Texture*>(db.LoadOrThrow(path, Texture::StaticType()));
    if (!tex) throw std::runtime_error("'" + path + "' is not a texture");
    return std::unique_ptr<Object>(Sprite::Create(*tex, 100 * db.textureScale(path)).release());
  });
  // Its texture was reloaded first (loaded before the sprite, so listed
  // before it) and may have changed size: the whole texture again.
  AssetDatabase::RegisterReloader(Sprite::StaticType(), [](Object& asset, std::unique_ptr<Object> fresh) {
    auto& s = static_cast<Sprite&>(asset);
    s.rect = static_cast<const Sprite&>(*fresh).rect;
  });
  return true;
}();
}  // namespace

Bounds Sprite::bounds() const {
  // A zero or negative scale falls back to 100, so the divisions below stay finite.
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  float w = rect.width / ppu, h = rect.height / ppu;
  // The centre is offset from the pivot: a 200x100 pixel rect at 100 pixels per unit is 2x1 units,
  // and with the pivot at (0, 0) its centre lies at (1, 0.5).
  return Bounds({(0.5f - pivot.x) * w, (0.5f - pivot.y) * h, 0}, {w, h, 0});
}

Rect Sprite::uvRect() const {
  const Texture* t = texture.get();
  // Without a usable texture size the full 0..1 range is returned, which also avoids dividing by
  // zero.
  if (!t || t->width() == 0 || t->height() == 0) return {0, 0, 1, 1};
  float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  // On a 64 pixel wide texture, x = 16 and width = 32 give u = 0.25 and a width of 0.5.
  return {rect.x / tw, rect.y / th, rect.width / tw, rect.height / th};
}

std::unique_ptr<Sprite> Sprite::Create(Texture& tex, float ppu) {
  return Create(tex, Rect(0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height())), {0.5f, 0.5f}, ppu);
}

std::unique_ptr<Sprite> Sprite::Create(Texture& tex, Rect r, Vector2 pivot, float ppu) {
  auto s = std::make_unique<Sprite>();
  s->texture = &tex;
  s->rect = r;
  s->pivot = pivot;
  s->pixelsPerUnit = ppu;
  s->setName(tex.name());
  return s;
}

}  // namespace eng
