/*
 * Turns canvas trees into one DrawBatch of screen-pixel vertices. The walk visits an object's
 * components and then its children; a graphic calls back the Collect for its kind, which builds a
 * local mesh in scratch_ and hands it to emit. Particle systems skip that path and append their
 * quads through the sprite builder. The output pointer is set only while AppendTree runs, so
 * Collect must be called from within a walk.
 */
#include "engine/ui/CanvasBatch.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/GlyphAtlas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace eng {

// The search includes the renderer's own object, and a disabled canvas counts as well.
bool DrawnByCanvas(const Renderer& r) {
  for (const Transform* p = &r.transform(); p; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

void CanvasBatchBuilder::Build(const CanvasRegistry& reg, DrawBatch& out) {
  out.clear();
  graphics_ = particleQuads_ = 0;
  // Only roots are started here; a nested canvas is reached by the walk of its root, so its
  // graphics keep their place in the tree.
  for (Canvas* c : reg.RootsInDrawOrder()) AppendTree(c->transform(), out);
}

void CanvasBatchBuilder::AppendTree(Transform& root, DrawBatch& out) {
  out_ = &out;
  walk(root);
  out_ = nullptr;
}

void CanvasBatchBuilder::walk(Transform& t) {
  SceneObject& o = t.gameObject();
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    Behaviour* b = AsBehaviour(c.get());
    if (!b || !b->isActiveAndEnabled()) continue;
    // The tree holds any component; these two kinds draw (the only casts of the canvas pass).
    if (auto* g = dynamic_cast<const Graphic*>(b)) {
      // Graphics that would leave no visible mark are dropped before any mesh is built, and they
      // do not count in graphics().
      if (!sprites_.DrawsNothing(g->material.get(), g->color)) g->AppendDrawItems(*this);
    } else if (auto* ps = dynamic_cast<const ParticleSystem*>(b)) {
      // In canvas units (world positions there are screen pixels), with the UI
      // shader unless the system has a material.
      particleQuads_ += sprites_.AppendParticles(*ps, "UI/Default", *out_);
    }
  }
  for (Transform* ch : t.children()) walk(*ch);
}

void CanvasBatchBuilder::Collect(const Image& img) {
  const RectTransform* rt = img.rectTransform();
  if (!rt) return;
  Rect rect = rt->rect(), uv{0, 0, 1, 1};
  const Texture* texture = nullptr;
  if (const Sprite* sp = img.sprite.get(); sp && sp->texture) {
    texture = sp->texture.get();
    uv = sp->uvRect();
    // The height test guards the division. A 200x100 sprite gives an aspect of 2, so a 100x100
    // rectangle becomes 100x50, placed about the pivot.
    if (img.preserveAspect && sp->rect.height > 0) rect = FitAspect(rect, sp->rect.width / sp->rect.height, rt->pivot);
  }
  scratch_.clear();
  BuildImageMesh(img, rect, uv, scratch_);
  const Material* mat = img.material.get();
  emit(img, mat ? std::string_view(mat->shaderName()) : std::string_view("UI/Default"), texture, 0);
}

void CanvasBatchBuilder::Collect(const Text& txt) {
  const RectTransform* rt = txt.rectTransform();
  if (!rt || !glyphs_) return;
  // A damaged font, or one that cannot be baked, falls back to the default.
  const Font* font = txt.font && !txt.font->damaged() ? txt.font.get() : Font::Default();
  if (!font || txt.text.empty() || txt.fontSize <= 0) return;
  // Glyphs are baked at their size on screen. Font size 20 under a scale of 1.5 asks for 30
  // pixels; the layout below shrinks them by 20/30 into canvas units, and the transform in emit
  // enlarges them by 1.5 again. The absolute value covers mirrored transforms, and the size never
  // falls below one pixel.
  const float scale = std::fabs(txt.transform().lossyScale().y);
  const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(txt.fontSize) * scale)));
  GlyphSource::Atlas a = glyphs_->Get(*font, px);
  // The second attempt is left out when the default font was the one that just failed.
  if (const Font* fallback = Font::Default(); !a.glyphs && fallback && fallback != font) a = glyphs_->Get(*fallback, px);
  if (!a.glyphs) return;
  scratch_.clear();
  a.glyphs->Layout(txt.text, rt->rect(), txt.alignment, txt.lineSpacing,
                   static_cast<float>(txt.fontSize) / static_cast<float>(a.glyphs->pixelSize()), scratch_);
  const Material* mat = txt.material.get();
  emit(txt, mat ? std::string_view(mat->shaderName()) : std::string_view("UI/Text"), nullptr, a.texture);
}

void CanvasBatchBuilder::emit(const Graphic& g, std::string_view shader, const Texture* texture,
                              unsigned backendTexture) {
  // An empty mesh leaves before SetState, so it neither changes the batch's state nor counts as
  // drawn.
  if (scratch_.indices.empty()) return;
  DrawBatch& p = *out_;
  p.SetState(shader, g.material.get(), texture, 0, backendTexture);
  const Matrix4x4 m = g.transform().localToWorldMatrix();
  const Color c = g.color;
  // Mesh indices start at 0 for each graphic, while the batch shares one vertex array. With 8
  // vertices already present, index 2 becomes 10. The base must be read before the new vertices
  // are added.
  const auto base = static_cast<uint32_t>(p.verts.size());
  for (const auto& v : scratch_.verts) {
    const Vector3 w = m.MultiplyPoint({v.pos.x, v.pos.y, 0});
    p.verts.push_back({w.x, w.y, v.uv.x, v.uv.y, v.local.x, v.local.y, c.r, c.g, c.b, c.a});
  }
  for (uint32_t i : scratch_.indices) p.indices.push_back(base + i);
  p.Close();
  ++graphics_;
}

}  // namespace eng
