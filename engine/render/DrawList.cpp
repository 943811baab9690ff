/*
 * Turns a scene's sprites, particle systems and sprite masks into vertex, index and command
 * buffers for one camera. Build first works out the area covered by masks, because Collect relies
 * on it when the renderers call back with their items. The kept items are then sorted and written
 * as quads, and mask quads follow only if some kept item still reads them. Collect depends on the
 * camera, view box and mask area that Build sets, so it works only during a Build. AppendParticles
 * stands apart and writes straight into a batch the caller supplies.
 */
#include "engine/render/DrawList.hpp"

#include <chrono>
#include <algorithm>
#include <cmath>

#include "engine/assets/Project.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/QuadBatch.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

namespace {

// Corners run (x0,y0), (x1,y0), (x1,y1), (x0,y1), and flipping mirrors about the pivot, not the
// centre. A 200 pixel wide sprite at 100 pixels per unit with pivot x 0.25 spans -0.5 to 1.5;
// flipped, x0 is 0.5 and x1 is -1.5. The corner order is kept, so the texture mirrors with it.
void SpriteCorners(const Sprite& s, bool flipX, bool flipY, const Matrix4x4& m, Vector2 out[4]) {
  float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
  float w = s.rect.width / ppu, h = s.rect.height / ppu;
  float x0 = -s.pivot.x * w, y0 = -s.pivot.y * h, x1 = x0 + w, y1 = y0 + h;
  if (flipX) x0 = -x0, x1 = -x1;
  if (flipY) y0 = -y0, y1 = -y1;
  const Vector3 p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint(p[i]).xy();
}

struct Extent {
  float x0, y0, x1, y1;
};

// Corners may come in any order after a flip or rotation, so all four are compared.
Extent ExtentOf(const Vector2 c[4]) {
  Extent b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int k = 1; k < 4; ++k) {
    b.x0 = std::min(b.x0, c[k].x), b.x1 = std::max(b.x1, c[k].x);
    b.y0 = std::min(b.y0, c[k].y), b.y1 = std::max(b.y1, c[k].y);
  }
  return b;
}

// Cuts an axis-aligned sprite quad down to the clip box, with its texture and
// across-sprite coordinates; rotated quads are left whole.
void ClipQuad(Vector2 c[4], Rect& uv, Rect& local, float cx0, float cy0, float cx1, float cy1) {
  const float eps = 1e-5f;
  // Edges 0-1 and 2-3 must be level and the other two upright. A quarter turn fails this too,
  // since its edge 0-1 is upright.
  if (std::fabs(c[0].y - c[1].y) > eps || std::fabs(c[1].x - c[2].x) > eps || std::fabs(c[2].y - c[3].y) > eps ||
      std::fabs(c[3].x - c[0].x) > eps)
    return;
  // Finds which fractions of the way from a to b lie within lo..hi, also when b < a. For 0 to 10
  // cut to 2..5 they are 0.2 and 0.5; for the flipped 10 to 0 they are 0.5 and 0.8. False means no
  // length or no overlap.
  auto cut = [](float a, float b, float lo, float hi, float& fmin, float& fmax) {
    if (b == a) return false;
    float fa = (std::max(std::min(a, b), lo) - a) / (b - a);
    float fb = (std::min(std::max(a, b), hi) - a) / (b - a);
    fmin = std::clamp(std::min(fa, fb), 0.0f, 1.0f);
    fmax = std::clamp(std::max(fa, fb), 0.0f, 1.0f);
    return fmax > fmin;
  };
  float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
  // Nothing has been changed yet, so a failed cut on either axis leaves the quad whole.
  if (!cut(c[0].x, c[1].x, cx0, cx1, u0, u1) || !cut(c[0].y, c[3].y, cy0, cy1, v0, v1)) return;
  float x0 = c[0].x + (c[1].x - c[0].x) * u0, x1 = c[0].x + (c[1].x - c[0].x) * u1;
  float y0 = c[0].y + (c[3].y - c[0].y) * v0, y1 = c[0].y + (c[3].y - c[0].y) * v1;
  c[0] = {x0, y0}, c[1] = {x1, y0}, c[2] = {x1, y1}, c[3] = {x0, y1};
  // The same fractions trim the texture: x 0.5 and width 0.25 cut to 0.2..0.5 become x 0.55 and
  // width 0.075, so the image does not shift or stretch.
  auto sub = [&](Rect r) {
    return Rect(r.x + r.width * u0, r.y + r.height * v0, r.width * (u1 - u0), r.height * (v1 - v0));
  };
  uv = sub(uv);
  local = sub(local);
}

// Sprite aspect and texture rectangle of a particle quad; a plain square without a sprite.
Rect ParticleUv(const ParticleSystem& ps, float* aspect, const Texture** tex) {
  *aspect = 1;
  *tex = nullptr;
  const Sprite* sp = ps.sprite.get();
  if (!sp || !sp->texture) return {0, 0, 1, 1};
  // A zero width keeps the aspect at 1 and avoids the division.
  if (sp->rect.width > 0) *aspect = sp->rect.height / sp->rect.width;
  *tex = sp->texture.get();
  return sp->uvRect();
}

// Commands compare shader names by address and length, so quads must share this one constant to
// end up in one command.
constexpr std::string_view kSpriteShader = "Sprites/Default";
constexpr std::string_view kMaskShader = "Sprites/Mask";

}  // namespace

// Each SetState needs its Close after the indices are appended. Without it the last command still
// counts 0, and a change of state would overwrite it and lose its range.
void DrawBatch::SetState(std::string_view shader, const Material* m, const Texture* t, int maskMode,
                         unsigned backendTexture) {
  const DrawCommand c{shader, m, t, backendTexture, maskMode, static_cast<uint32_t>(indices.size()), 0};
  if (!commands.empty()) {
    DrawCommand& last = commands.back();
    if (last.sameState(c)) return;
    if (last.count == 0) {
      last = c;
      return;
    }
  }
  commands.push_back(c);
}

const Shader* DrawListBuilder::shaderOf(const Material* m) {
  if (!m) return nullptr;
  // A null shader is cached as well, so each material is asked once until BeginFrame empties the
  // map, even across several cameras.
  auto [it, added] = shaderOf_.try_emplace(m, nullptr);
  if (added) it->second = m->shader();
  return it->second;
}

bool DrawListBuilder::DrawsNothing(const Material* m, Color c) {
  // A clear tint is settled without a shader lookup; without a material only the tint decides.
  if (c.a <= 0) return true;
  const Shader* s = shaderOf(m);
  return s && s->DrawsNothing(*m);
}

int DrawListBuilder::layerOf(const std::string& name) {
  // Neighbouring renderers mostly share a layer name: skip the map for a repeat.
  if (!lastLayerName_ || *lastLayerName_ != name) {
    auto li = layerIndex_.find(name);
    if (li == layerIndex_.end()) li = layerIndex_.emplace(name, Project::Current().SortingLayerIndex(name)).first;
    lastLayer_ = li->second;
    // This points at the map's own key, which stays in place when an unordered_map grows.
    lastLayerName_ = &li->first;
  }
  return lastLayer_;
}

bool DrawListBuilder::culledOut(const Component& c) const {
  // Masking with 31 keeps the shift within the int's 32 bits.
  return !(cam_->cullingMask & (1 << (c.gameObject().layer() & 31)));
}

void DrawListBuilder::Build(const RenderRegistry& reg, const Camera& cam, DrawList& out) {
  using Clock = std::chrono::steady_clock;
  auto mark = Clock::now();
  // Adds the time since the last lap, so several cameras in a frame sum up.
  const auto lap = [&mark](double& into) {
    const auto now = Clock::now();
    into += std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };
  out.clear();
  items_.clear();
  layerIndex_.clear();
  // Clearing the map destroyed the key this pointed at, so it must be reset before layerOf runs.
  lastLayerName_ = nullptr;
  cam_ = &cam;
  const Bounds view = cam.orthographicBounds();
  view_ = {view.min().x, view.min().y, view.max().x, view.max().y};
  // The union of every drawable mask's world box: renderers shown only inside
  // masks draw nothing outside it, and masked renderers away from it need no lookup.
  anyMask_ = anyMasked_ = false;
  for (const SpriteMask* m : reg.masks()) {
    const Sprite* sp = m->sprite.get();
    if (!m->isActiveAndEnabled() || !sp || !sp->texture) continue;
    Vector2 c[4];
    SpriteCorners(*sp, false, false, m->transform().localToWorldMatrix(), c);
    const Extent b = ExtentOf(c);
    if (b.x1 - b.x0 <= 0 || b.y1 - b.y0 <= 0) continue;
    // The first mask replaces the box rather than extending it, as it may still hold the previous
    // build's area.
    maskCover_ = anyMask_ ? Box{std::min(maskCover_.x0, b.x0), std::min(maskCover_.y0, b.y0),
                                std::max(maskCover_.x1, b.x1), std::max(maskCover_.y1, b.y1)}
                          : Box{b.x0, b.y0, b.x1, b.y1};
    anyMask_ = true;
  }
  for (const Renderer* r : reg.renderers()) r->AppendDrawItems(*this);
  lap(times_.collect);
  sort();
  lap(times_.sort);
  batch(out);
  if (anyMasked_) collectMasks(reg, out);
  lap(times_.batch);
  cam_ = nullptr;
}

// The tests that need no matrix come first, so hidden sprites cost little.
void DrawListBuilder::Collect(const SpriteRenderer& sr) {
  if (!sr.isActiveAndEnabled()) return;
  const Sprite* sp = sr.sprite.get();
  if (!sp || !sp->texture) return;
  if (culledOut(sr)) return;
  const Material* mat = sr.sharedMaterial();
  if (DrawsNothing(mat, sr.color)) return;
  const bool inside = sr.maskInteraction == SpriteMaskInteraction::VisibleInsideMask;
  if (inside && !anyMask_) return;
  Item it;
  const Matrix4x4 m = sr.transform().localToWorldMatrix();
  SpriteCorners(*sp, sr.flipX, sr.flipY, m, it.corners);
  const Extent e = ExtentOf(it.corners);
  const Box box{e.x0, e.y0, e.x1, e.y1};
  // The view box describes only an orthographic view, so perspective cameras skip this test.
  if (cam_->orthographic && !box.overlaps(view_)) return;
  it.uv = sp->uvRect();
  it.local = {0, 0, 1, 1};
  it.maskMode = static_cast<int>(sr.maskInteraction);
  if (inside) {
    if (!box.overlaps(maskCover_)) return;
    // This cuts only to the box around all masks. The mask mode stays set, because the masks' real
    // shapes inside that box still have to be applied.
    ClipQuad(it.corners, it.uv, it.local, maskCover_.x0, maskCover_.y0, maskCover_.x1, maskCover_.y1);
  } else if (it.maskMode != 0 && (!anyMask_ || !box.overlaps(maskCover_))) {
    it.maskMode = 0;  // no coverage anywhere under it: draws as if unmasked, without the lookup
  }
  it.layer = layerOf(sr.sortingLayerName);
  it.order = sr.sortingOrder;
  it.z = m.at(2, 3);
  it.materialId = mat ? mat->instanceId() : 0;
  it.textureId = sp->texture->instanceId();
  it.id = sr.instanceId();
  it.material = mat;
  it.particles = nullptr;
  it.tex = sp->texture.get();
  it.color = sr.color;
  it.aspect = 1;
  // Set only after the mode may have dropped to 0, so masks that affect no kept item cause no
  // coverage quads.
  if (it.maskMode != 0) anyMasked_ = true;
  items_.push_back(it);
}

void DrawListBuilder::Collect(const ParticleSystem& ps) {
  if (!ps.isActiveAndEnabled() || ps.particleCount() == 0) return;
  if (culledOut(ps)) return;
  const Material* mat = ps.sharedMaterial();
  // White stands in for a tint here, so only the material's shader can rule the system out.
  if (DrawsNothing(mat, Color::white()) || (drawnElsewhere_ && drawnElsewhere_(ps))) return;
  if (cam_->orthographic) {
    const Bounds b = ps.bounds();
    if (!view_.overlaps({b.min().x, b.min().y, b.max().x, b.max().y})) return;
  }
  Item it;
  it.uv = ParticleUv(ps, &it.aspect, &it.tex);
  it.local = {0, 0, 1, 1};
  it.maskMode = 0;
  it.layer = layerOf(ps.sortingLayerName);
  it.order = ps.sortingOrder;
  it.z = ps.transform().position().z;
  it.materialId = mat ? mat->instanceId() : 0;
  it.textureId = it.tex ? it.tex->instanceId() : 0;
  it.id = ps.instanceId();
  it.material = mat;
  // A non-null system makes batch build quads from the particles, so the corners stay unset.
  it.particles = &ps;
  it.color = Color::white();
  items_.push_back(it);
}

void DrawListBuilder::sort() {
  // Sorting layer, order, then farther first; material and texture keep batches together.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    if (a.materialId != b.materialId) return a.materialId < b.materialId;
    if (a.textureId != b.textureId) return a.textureId < b.textureId;
    // std::sort does not keep the order of equal items, so the id settles remaining ties the same
    // way each time.
    return a.id < b.id;
  });
}

void DrawListBuilder::batch(DrawList& out) {
  DrawBatch& p = out.items;
  p.verts.reserve(items_.size() * 4);
  // Four vertices and six indices are one quad; a particle system may need more, and the vectors
  // then grow.
  p.indices.reserve(items_.size() * 6);
  for (const Item& it : items_) {
    p.SetState(it.material ? std::string_view(it.material->shaderName()) : kSpriteShader, it.material, it.tex,
               it.maskMode);
    if (it.particles) {
      const uint32_t n = AppendParticleQuads(*it.particles, it.uv, it.aspect, p.verts, p.indices);
      out.particles += static_cast<int>(n / 6);
    } else {
      PushQuad(p.verts, p.indices, it.corners, it.uv, it.color, it.local);
      ++out.sprites;
    }
    // Closing after every item lets the next one with equal state extend this command: two sprites
    // alike give one command of 12 indices.
    p.Close();
  }
}

// Adds the quads of masks on layers this camera draws. Their own mask mode is 0, and neighbours
// with the same texture share a command.
void DrawListBuilder::collectMasks(const RenderRegistry& reg, DrawList& out) {
  for (const SpriteMask* m : reg.masks()) {
    if (!m->isActiveAndEnabled()) continue;
    const Sprite* sp = m->sprite.get();
    if (!sp || !sp->texture || culledOut(*m)) continue;
    Vector2 c[4];
    SpriteCorners(*sp, false, false, m->transform().localToWorldMatrix(), c);
    out.masks.SetState(kMaskShader, nullptr, sp->texture.get(), 0);
    PushQuad(out.masks.verts, out.masks.indices, c, sp->uvRect(), Color::white());
    out.masks.Close();
    ++out.maskQuads;
  }
}

// Does no culling and no enabled check, which is left to the caller. It returns before SetState
// when nothing would be drawn, leaving the batch untouched.
int DrawListBuilder::AppendParticles(const ParticleSystem& ps, std::string_view fallbackShader, DrawBatch& out) {
  if (ps.particleCount() == 0) return 0;
  const Material* mat = ps.sharedMaterial();
  if (DrawsNothing(mat, Color::white())) return 0;
  float aspect;
  const Texture* t;
  const Rect uv = ParticleUv(ps, &aspect, &t);
  out.SetState(mat ? std::string_view(mat->shaderName()) : fallbackShader, mat, t, 0);
  const uint32_t n = AppendParticleQuads(ps, uv, aspect, out.verts, out.indices);
  out.Close();
  return static_cast<int>(n / 6);
}

}  // namespace eng
