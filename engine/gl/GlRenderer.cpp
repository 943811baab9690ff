/*
 * Draws one frame through OpenGL: each enabled camera in depth order, then the canvases over the
 * whole target. Per camera, sprites and particle systems become sort items, are sorted, and are
 * turned into a Pass of vertices, indices and state commands that submit uploads and draws;
 * meshes, sky and guides go through their own pass objects in between. Masks are rendered
 * beforehand into a separate one-channel target that masked sprites sample. The single pass_ is
 * refilled by the mask, sprite and canvas steps in turn, so each must submit it before the next
 * clears it. Blending assumes premultiplied colour throughout, and every call needs the GL context
 * to be current.
 */
#include "engine/gl/GlRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/Project.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/GuidePass.hpp"
#include "engine/gl/MeshPass.hpp"
#include "engine/gl/QuadBatch.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/GlyphAtlas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

namespace eng::gl {

namespace {

// World (x, y) to clip space for an orthographic view; depth is not used
// (2D drawing order comes from sorting), so z maps to 0.
Matrix4x4 OrthoViewProj(const Camera& cam) {
  // The view uses unit scale in place of the transform's own, so scaling the camera object does
  // not zoom the picture.
  const Transform& t = cam.transform();
  Matrix4x4 view = Matrix4x4::TRS(t.position(), t.rotation(), {1, 1, 1}).inverseAffine();
  float hh = cam.orthographicSize;
  if (!cam.orthographic) hh = std::tan(cam.fieldOfView * 0.5f * math::Deg2Rad) * std::fabs(t.position().z);
  float hw = hh * cam.aspect();
  Matrix4x4 proj;
  // A zero half extent gives a zero scale instead of a division by zero. Otherwise world units map
  // to -1..1: with hh = 5, a point 5 units above the camera lands at y = 1.
  proj.at(0, 0) = hw != 0 ? 1 / hw : 0;
  proj.at(1, 1) = hh != 0 ? 1 / hh : 0;
  proj.at(2, 2) = 0;
  return proj * view;
}

// Maps pixels with the origin at the bottom left to clip space. At w = 800, x = 0 gives -1, x =
// 400 gives 0 and x = 800 gives 1. Both sizes must be above zero, which DrawFrame checks before
// anything is drawn.
Matrix4x4 ScreenViewProj(int w, int h) {
  Matrix4x4 m;
  m.at(0, 0) = 2.0f / static_cast<float>(w);
  m.at(1, 1) = 2.0f / static_cast<float>(h);
  m.at(2, 2) = 0;
  m.at(0, 3) = -1;
  m.at(1, 3) = -1;
  return m;
}

// World corners in the order bottom left, bottom right, top right, top left, as seen before
// flipping. A 200 x 100 pixel sprite at 100 pixels per unit with a centred pivot spans -1..1 by
// -0.5..0.5. A flip mirrors about the pivot and keeps the array order, so c[0] can end up to the
// right of c[1]; ClipQuad copes with that.
void SpriteCorners(const Sprite& s, bool flipX, bool flipY, const Matrix4x4& m, Vector2 out[4]) {
  float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
  float w = s.rect.width / ppu, h = s.rect.height / ppu;
  float x0 = -s.pivot.x * w, y0 = -s.pivot.y * h, x1 = x0 + w, y1 = y0 + h;
  if (flipX) x0 = -x0, x1 = -x1;
  if (flipY) y0 = -y0, y1 = -y1;
  const Vector3 p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint(p[i]).xy();
}

// Axis-aligned world rectangle used for culling. The comparisons include the edges, so boxes that
// only touch count as overlapping.
struct Box {
  float x0, y0, x1, y1;
  bool overlaps(const Box& o) const { return x0 <= o.x1 && x1 >= o.x0 && y0 <= o.y1 && y1 >= o.y0; }
};

// Smallest box around four corners, starting from the first one so that no sentinel values are
// needed. For a rotated quad it is larger than the quad, so an overlap test can keep too much but
// not drop a visible sprite.
Box BoxOf(const Vector2 c[4]) {
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int k = 1; k < 4; ++k) {
    b.x0 = std::min(b.x0, c[k].x), b.x1 = std::max(b.x1, c[k].x);
    b.y0 = std::min(b.y0, c[k].y), b.y1 = std::max(b.y1, c[k].y);
  }
  return b;
}

// Cuts an axis-aligned sprite quad down to `clip`, with its texture and
// across-sprite coordinates; rotated quads are left whole.
void ClipQuad(Vector2 c[4], Rect& uv, Rect& local, const Box& clip) {
  // Compares the edges in corner order, so a quad turned by 90 degrees also fails the test and
  // stays whole, even though its sides are parallel to the axes.
  const float eps = 1e-5f;
  if (std::fabs(c[0].y - c[1].y) > eps || std::fabs(c[1].x - c[2].x) > eps || std::fabs(c[2].y - c[3].y) > eps ||
      std::fabs(c[3].x - c[0].x) > eps)
    return;
  // Finds which fraction of the edge a..b lies within lo..hi. For a = -1, b = 3 and a clip of 0..2
  // it yields 0.25 and 0.75. A flipped edge works too: a = 10, b = 0 with a clip of 2..20 yields 0
  // and 0.8, keeping 10 down to 2. False means a zero-length edge or nothing left.
  auto cut = [](float a, float b, float lo, float hi, float& fmin, float& fmax) {
    if (b == a) return false;
    float fa = (std::max(std::min(a, b), lo) - a) / (b - a);
    float fb = (std::min(std::max(a, b), hi) - a) / (b - a);
    fmin = std::clamp(std::min(fa, fb), 0.0f, 1.0f);
    fmax = std::clamp(std::max(fa, fb), 0.0f, 1.0f);
    return fmax > fmin;
  };
  float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
  // The quad and both rectangles are still untouched here, so a failed cut leaves the whole sprite
  // as it was.
  if (!cut(c[0].x, c[1].x, clip.x0, clip.x1, u0, u1) || !cut(c[0].y, c[3].y, clip.y0, clip.y1, v0, v1)) return;
  float x0 = c[0].x + (c[1].x - c[0].x) * u0, x1 = c[0].x + (c[1].x - c[0].x) * u1;
  float y0 = c[0].y + (c[3].y - c[0].y) * v0, y1 = c[0].y + (c[3].y - c[0].y) * v1;
  c[0] = {x0, y0}, c[1] = {x1, y0}, c[2] = {x1, y1}, c[3] = {x0, y1};
  // Applies the same fractions to the texture rectangle and to the across-sprite one, so the
  // remaining part shows the same texels as before the cut.
  auto sub = [&](Rect r) {
    return Rect(r.x + r.width * u0, r.y + r.height * v0, r.width * (u1 - u0), r.height * (v1 - v0));
  };
  uv = sub(uv);
  local = sub(local);
}

}  // namespace

// The vertex layout is recorded once in the vertex array: position, texture coordinate,
// across-sprite coordinate and colour at float offsets 0, 2, 4 and 6. It has to match the order in
// which emit fills a DrawVertex.
GlRenderer::GlRenderer()
    : meshPass_(std::make_unique<MeshPass>(programs_, textures_)), guidePass_(std::make_unique<GuidePass>()) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The element buffer binding is part of the vertex array's state, so this must happen while vao_
  // is bound. submit relies on it and rebinds only the array buffer, whose binding is not stored
  // there.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const GLsizei stride = sizeof(DrawVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
}

// The passes go first because meshPass_ was built on programs_ and textures_, which are still
// alive at this point. The raw GL names held here have no owner of their own and are deleted by
// hand.
GlRenderer::~GlRenderer() {
  meshPass_.reset();
  guidePass_.reset();
  for (auto& [k, a] : atlases_)
    if (a.texture) glDeleteTextures(1, &a.texture);
  if (maskTex_) glDeleteTextures(1, &maskTex_);
  if (maskFbo_) glDeleteFramebuffers(1, &maskFbo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
}

// Keeps one mask texture the size of the whole frame and reallocates it only when that size
// changes. Sampling is nearest because mask and frame pixels correspond one to one. Both the
// texture and the framebuffer may be left bound, so callers bind what they need afterwards.
void GlRenderer::ensureMaskTarget(int w, int h) {
  if (maskTex_ && maskW_ == w && maskH_ == h) return;
  if (!maskTex_) {
    glGenTextures(1, &maskTex_);
    glGenFramebuffers(1, &maskFbo_);
  }
  glBindTexture(GL_TEXTURE_2D, maskTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTex_, 0);
  maskW_ = w;
  maskH_ = h;
}

// Makes the last command carry the given state. Equal state extends the running command, so two
// neighbouring sprites that share everything become one draw of 12 indices. The caller then
// appends indices and adds their number to commands.back().count; without that they are not drawn.
void GlRenderer::addState(Pass& p, const Program& prog, const Material* m, unsigned tex, int maskMode) {
  auto at = static_cast<uint32_t>(p.indices.size());
  if (!p.commands.empty()) {
    Command& c = p.commands.back();
    if (c.program == &prog && c.material == m && c.texture == tex && c.maskMode == maskMode) return;
    // Nothing was added under the previous state, so its slot is reused instead of leaving an
    // empty command behind.
    if (c.count == 0) {
      c = {&prog, m, tex, maskMode, at, 0};
      return;
    }
  }
  p.commands.push_back({&prog, m, tex, maskMode, at, 0});
}

// Appends a mesh to the current command, so addState must have run first. Points are transformed
// here on the CPU, which lets graphics with different transforms share one draw call. Indices are
// shifted by the number of vertices already present.
void GlRenderer::emit(Pass& p, const LocalMesh& mesh, const Matrix4x4& m, Color c) {
  auto base = static_cast<uint32_t>(p.verts.size());
  for (const auto& v : mesh.verts) {
    Vector3 w = m.MultiplyPoint({v.pos.x, v.pos.y, 0});
    p.verts.push_back({w.x, w.y, v.uv.x, v.uv.y, v.local.x, v.local.y, c.r, c.g, c.b, c.a});
  }
  for (uint32_t i : mesh.indices) p.indices.push_back(base + i);
  p.commands.back().count += static_cast<uint32_t>(mesh.indices.size());
}

void GlRenderer::submit(const Pass& p, const Matrix4x4& viewProj, int width, int height, unsigned maskTex) {
  if (p.indices.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.verts.size() * sizeof(DrawVertex)), p.verts.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(uint32_t)),
               p.indices.data(), GL_STREAM_DRAW);
  // The mask stays on unit 1 for the whole pass. Unit 0 is made active again because the
  // per-command texture binds below act on the active unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, maskTex);
  glActiveTexture(GL_TEXTURE0);
  const Program* prog = nullptr;
  const Material* mat = nullptr;
  uint64_t matRev = 0;
  unsigned tex = 0;
  for (const Command& c : p.commands) {
    if (c.count == 0) continue;
    bool newProgram = c.program != prog;
    // Uniform values belong to a program object, so the matrix, the target size and the material
    // must be set again after each switch.
    if (newProgram) {
      prog = c.program;
      glUseProgram(prog->id);
      if (auto* u = prog->find("uViewProj")) glUniformMatrix4fv(u->location, 1, GL_FALSE, viewProj.m);
      if (auto* u = prog->find("uTargetSize"))
        glUniform2f(u->location, static_cast<float>(width), static_cast<float>(height));
    }
    // The revision is compared along with the pointer, so a material whose contents changed is
    // uploaded again even though its address is the same.
    uint64_t rev = c.material ? c.material->revision() : 0;
    if (newProgram || c.material != mat || rev != matRev) {
      GlPrograms::ApplyMaterial(*prog, c.material);
      mat = c.material;
      matRev = rev;
    }
    // Set after ApplyMaterial, which resets properties to their defaults. Commands with mode 0
    // skip it, since batchSprites gives them the unmasked program variant.
    if (c.maskMode) GlPrograms::SetInt(*prog, "uMaskMode", c.maskMode);
    if (c.texture != tex) {
      tex = c.texture;
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    // The last argument is a byte offset into the element buffer: a command starting at index 12
    // begins at byte 48.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.first) * sizeof(uint32_t)));
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
}

// Statistics are reset before the size check, so a frame without area reports zeros. The
// material-to-shader cache lasts for one frame only, so a shader changed between frames is picked
// up.
void GlRenderer::DrawFrame(Engine& e, unsigned fbo, int width, int height) {
  stats_ = {};
  meshPass_->ResetStats();
  shaderOf_.clear();
  if (width <= 0 || height <= 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // glClear respects the scissor rectangle, so one left enabled by other code would restrict the
  // clears.
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Premultiplied alpha: the source is added as it is, so shaders and clear colours must already
  // be multiplied by their alpha.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  std::vector<Camera*> cams;
  if (auto* reg = RenderRegistry::Find())
    for (Camera* c : reg->cameras())
      if (c->isActiveAndEnabled()) cams.push_back(c);
  // A stable sort keeps cameras of equal depth in registry order, so which one draws on top does
  // not vary from frame to frame.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // With no camera to clear the target, it is cleared here so the canvases do not land on old
  // contents.
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // Guides are prepared once per frame and drawn again by each camera. Without the debug system an
  // empty list is handed over.
  if (auto* guides = e.FindSystem<DebugDrawSystem>())
    guidePass_->Prepare(guides->shapes);
  else
    guidePass_->Prepare({});
  for (Camera* c : cams) drawCamera(e, *c, fbo, width, height);
  drawCanvases(e, fbo, width, height);
  // Read only after all cameras have drawn, because the mesh pass accumulates its counts over the
  // frame.
  stats_.meshes = meshPass_->stats().meshes;
  stats_.meshDrawCalls = meshPass_->stats().drawCalls;
  stats_.drawCalls += meshPass_->stats().drawCalls;
  if (e.time().frameCount % 120 == 0) textures_.Collect();
  meshPass_->EndFrame(e.time().frameCount);
}

// try_emplace finds or inserts in one lookup, and a null shader is remembered as well, so
// m->shader() runs at most once per material and frame.
const Shader* GlRenderer::shaderOf(const Material* m) {
  if (!m) return nullptr;
  auto [it, added] = shaderOf_.try_emplace(m, nullptr);
  if (added) it->second = m->shader();
  return it->second;
}

// Lets callers drop invisible items before they are sorted. A null material, or one without a
// shader, counts as visible as long as the colour has alpha, because the program lookup falls back
// to a default.
bool GlRenderer::drawsNothing(const Material* m, Color c) {
  if (c.a <= 0) return true;
  const Shader* s = shaderOf(m);
  return s && s->DrawsNothing(*m);
}

void GlRenderer::drawCamera(Engine& e, Camera& cam, unsigned fbo, int width, int height) {
  ++stats_.cameras;
  Rect px = cam.pixelRect();
  int vx = static_cast<int>(std::lround(px.x)), vy = static_cast<int>(std::lround(px.y));
  int vw = static_cast<int>(std::lround(px.width)), vh = static_cast<int>(std::lround(px.height));
  if (vw <= 0 || vh <= 0) return;
  // Meshes get the camera's projection with depth; sprites under an
  // orthographic camera keep the flat one (no near / far clipping).
  const Matrix4x4 viewProj3D = cam.projectionMatrix() * cam.worldToCameraMatrix();
  const Matrix4x4 viewProj = cam.orthographic ? OrthoViewProj(cam) : viewProj3D;

  // Collecting comes before any drawing: it shows whether a sprite needs the mask at all, and
  // drawMasks switches the framebuffer, so the real target is bound only afterwards.
  meshPass_->Collect(cam, viewProj3D, &RenderSettings::Of(e.activeScene()));
  bool anyMasked = collectSprites(cam);
  sortSprites();
  unsigned maskTex = textures_.Black();
  if (anyMasked && drawMasks(cam, viewProj, width, height)) maskTex = maskTex_;

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vx, vy, vw, vh);
  // The viewport does not limit glClear; the scissor does. Without it, this camera would wipe what
  // earlier cameras drew outside its rectangle.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  Color bg = cam.backgroundColor;
  // Premultiplied to match the blend mode: red at alpha 0.5 clears to (0.5, 0, 0, 0.5).
  glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, bg.a);
  // A depth clear has no effect while depth writes are off, so they are enabled first.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // Opaque 3D front to back, the sky behind it, transparent 3D back to front, then sprites.
  meshPass_->DrawOpaque();
  meshPass_->DrawSky(cam);
  meshPass_->DrawTransparent();
  if (!guidePass_->empty()) {
    guidePass_->Draw(viewProj3D);
    stats_.drawCalls += guidePass_->drawCalls();
  }
  // Refills pass_, which drawMasks may have used and already submitted.
  batchSprites(pass_);
  submit(pass_, viewProj, width, height, maskTex);
  glViewport(0, 0, width, height);
}

// The union of every drawable mask's world box: renderers shown only inside
// masks draw nothing outside it, and masked renderers away from it need no lookup.
static bool MaskCover(Box* cover) {
  // The cover box is written only once a usable mask turns up; when the result is false it keeps
  // the caller's value.
  bool any = false;
  if (auto* reg = RenderRegistry::Find())
    for (SpriteMask* m : reg->masks()) {
      const Sprite* sp = m->sprite.get();
      if (!m->isActiveAndEnabled() || !sp || !sp->texture) continue;
      Vector2 c[4];
      SpriteCorners(*sp, false, false, m->transform().localToWorldMatrix(), c);
      Box b = BoxOf(c);
      // A mask flattened to zero width or height covers no pixels and must not stretch the union.
      if (b.x1 - b.x0 <= 0 || b.y1 - b.y0 <= 0) continue;
      *cover = any ? Box{std::min(cover->x0, b.x0), std::min(cover->y0, b.y0), std::max(cover->x1, b.x1),
                         std::max(cover->y1, b.y1)}
                   : b;
      any = true;
    }
  return any;
}

bool GlRenderer::collectSprites(const Camera& cam) {
  items_.clear();
  Bounds view = cam.orthographicBounds();
  Vector3 vmin = view.min(), vmax = view.max();
  Box maskBox{0, 0, 0, 0};
  const bool anyMask = MaskCover(&maskBox);
  bool anyMasked = false;
  std::unordered_map<std::string, int> layerIndex;
  // Points at a key inside layerIndex. unordered_map does not move its elements when it grows, so
  // the pointer survives later insertions.
  const std::string* lastLayerName = nullptr;
  int lastLayer = 0;
  const Project& project = Project::Current();
  auto* reg = RenderRegistry::Find();
  if (!reg) return false;
  auto layerOf = [&](const std::string& name) {
    // Neighbouring renderers mostly share a layer name: skip the map for a repeat.
    if (!lastLayerName || *lastLayerName != name) {
      auto li = layerIndex.find(name);
      if (li == layerIndex.end()) li = layerIndex.emplace(name, project.SortingLayerIndex(name)).first;
      lastLayer = li->second;
      lastLayerName = &li->first;
    }
    return lastLayer;
  };
  for (Renderer* r : reg->renderers()) {
    auto* sr = dynamic_cast<const SpriteRenderer*>(r);
    if (!sr) {
      if (auto* ps = dynamic_cast<const ParticleSystem*>(r)) collectParticles(cam, *ps, layerOf(ps->sortingLayerName));
      continue;
    }
    if (!sr->isActiveAndEnabled()) continue;
    const Sprite* sp = sr->sprite.get();
    if (!sp || !sp->texture) continue;
    // Masking with 31 keeps the shift within the 32 bits of an int: layer 33 tests the same bit as
    // layer 1.
    if (!(cam.cullingMask & (1 << (sr->gameObject().layer() & 31)))) continue;
    const Material* mat = sr->sharedMaterial();
    if (drawsNothing(mat, sr->color)) continue;
    bool inside = sr->maskInteraction == SpriteMaskInteraction::VisibleInsideMask;
    if (inside && !anyMask) continue;
    SortItem it;
    Matrix4x4 m = sr->transform().localToWorldMatrix();
    SpriteCorners(*sp, sr->flipX, sr->flipY, m, it.corners);
    Box box = BoxOf(it.corners);
    // Only orthographic views are culled here, since a flat world rectangle does not describe what
    // a perspective camera sees.
    if (cam.orthographic && !box.overlaps({vmin.x, vmin.y, vmax.x, vmax.y})) continue;
    it.uv = sp->uvRect();
    it.local = {0, 0, 1, 1};
    it.maskMode = static_cast<int>(sr->maskInteraction);
    if (inside) {
      if (!box.overlaps(maskBox)) continue;
      // Trims the quad to the union box to save fill. The exact mask shape still comes from the
      // shader, so maskMode stays set.
      ClipQuad(it.corners, it.uv, it.local, maskBox);
    } else if (it.maskMode != 0 && (!anyMask || !box.overlaps(maskBox))) {
      it.maskMode = 0;  // no coverage anywhere under it: draws as if unmasked, without the lookup
    }
    it.layer = layerOf(sr->sortingLayerName);
    it.order = sr->sortingOrder;
    it.z = m.at(2, 3);
    // Instance ids instead of addresses serve as sort keys, with 0 for no material, so the order
    // does not depend on memory layout.
    it.material = mat ? mat->instanceId() : 0;
    it.texture = sp->texture->instanceId();
    it.id = sr->instanceId();
    it.renderer = sr;
    it.particles = nullptr;
    it.tex = sp->texture.get();
    it.color = sr->color;
    if (it.maskMode != 0) anyMasked = true;
    items_.push_back(it);
  }
  return anyMasked;
}

// A particle system under a canvas is drawn with that canvas, at its place in the tree.
static bool UnderCanvas(const Transform& t) {
  // The walk starts at the object itself, so a canvas on the same object counts too.
  for (const Transform* p = &t; p; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

// Sprite aspect and texture rectangle of a particle quad; a plain square without a sprite.
static Rect ParticleUv(const ParticleSystem& ps, float* aspect, const Texture** tex) {
  *aspect = 1;
  *tex = nullptr;
  const Sprite* sp = ps.sprite.get();
  if (!sp || !sp->texture) return {0, 0, 1, 1};
  // Height over width: a 64 x 32 sprite gives 0.5. A sprite without width keeps the square
  // default.
  if (sp->rect.width > 0) *aspect = sp->rect.height / sp->rect.width;
  *tex = sp->texture.get();
  return sp->uvRect();
}

void GlRenderer::collectParticles(const Camera& cam, const ParticleSystem& ps, int layer) {
  if (!ps.isActiveAndEnabled() || ps.particleCount() == 0) return;
  if (!(cam.cullingMask & (1 << (ps.gameObject().layer() & 31)))) return;
  const Material* mat = ps.sharedMaterial();
  // White is passed so that only the material can rule the system out. Systems under a canvas are
  // left to drawCanvases, otherwise they would appear twice.
  if (drawsNothing(mat, Color::white()) || UnderCanvas(ps.transform())) return;
  if (cam.orthographic) {
    Bounds view = cam.orthographicBounds(), b = ps.bounds();
    Box vb{view.min().x, view.min().y, view.max().x, view.max().y};
    if (!vb.overlaps({b.min().x, b.min().y, b.max().x, b.max().y})) return;
  }
  SortItem it;
  it.uv = ParticleUv(ps, &it.aspect, &it.tex);
  it.local = {0, 0, 1, 1};
  // Particle systems take no part in masking, so they do not cause a mask pass either.
  it.maskMode = 0;
  it.layer = layer;
  it.order = ps.sortingOrder;
  it.z = ps.transform().position().z;
  it.material = mat ? mat->instanceId() : 0;
  it.texture = it.tex ? it.tex->instanceId() : 0;
  it.id = ps.instanceId();
  it.renderer = &ps;
  it.particles = &ps;
  it.color = Color::white();
  items_.push_back(it);
}

void GlRenderer::sortSprites() {
  // Sorting layer, order, then farther first; material and texture keep batches together.
  std::sort(items_.begin(), items_.end(), [](const SortItem& a, const SortItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    if (a.material != b.material) return a.material < b.material;
    if (a.texture != b.texture) return a.texture < b.texture;
    // The id breaks remaining ties. std::sort is not stable, so without it equal sprites that
    // overlap could swap places between frames and flicker.
    return a.id < b.id;
  });
}

void GlRenderer::batchSprites(Pass& p) {
  p.clear();
  // Four vertices and six indices fit one sprite quad; particle systems can need more, and the
  // vectors then grow.
  p.verts.reserve(items_.size() * 4);
  p.indices.reserve(items_.size() * 6);
  const Material* lastMat = nullptr;
  const Program* prog = nullptr;
  const Texture* lastTex = nullptr;
  unsigned tex = 0;
  // A null material and a null texture are valid values that equal the starting ones, so the first
  // item needs this flag to force the lookups. Without it, a first sprite with no material would
  // leave prog null.
  bool first = true, lastMasked = false;
  for (const SortItem& it : items_) {
    const Material* mat = it.renderer->sharedMaterial();
    bool masked = it.maskMode != 0;
    if (first || mat != lastMat || masked != lastMasked) {
      // The table holds each program behind a unique_ptr, so this address, which also ends up in
      // the commands, stays valid when later lookups compile more programs.
      prog = &programs_.Get(mat ? std::string_view(mat->shaderName()) : std::string_view("Sprites/Default"), masked);
      lastMat = mat;
      lastMasked = masked;
    }
    if (first || it.tex != lastTex) {
      lastTex = it.tex;
      tex = lastTex ? textures_.Get(*lastTex) : textures_.White();
    }
    first = false;
    addState(p, *prog, mat, tex, it.maskMode);
    if (it.particles) {
      // The return value is the number of indices appended, six for each particle quad.
      uint32_t n = AppendParticleQuads(*it.particles, it.uv, it.aspect, p.verts, p.indices);
      p.commands.back().count += n;
      stats_.particles += static_cast<int>(n / 6);
      continue;
    }
    PushQuad(p.verts, p.indices, it.corners, it.uv, it.color, it.local);
    p.commands.back().count += 6;
    ++stats_.sprites;
  }
}

// Renders mask sprites as coverage into the mask target, using the camera's own matrix and
// rectangle so that each mask pixel lines up with the frame pixel it governs. It leaves the mask
// framebuffer bound, and drawCamera rebinds the real one.
bool GlRenderer::drawMasks(Camera& cam, const Matrix4x4& viewProj, int width, int height) {
  auto* reg = RenderRegistry::Find();
  if (!reg || reg->masks().empty()) return false;
  ensureMaskTarget(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  Rect px = cam.pixelRect();
  glViewport(static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)),
             static_cast<int>(std::lround(px.width)), static_cast<int>(std::lround(px.height)));
  pass_.clear();
  const Program& prog = programs_.Get("Sprites/Mask");
  for (SpriteMask* m : reg->masks()) {
    if (!m->isActiveAndEnabled()) continue;
    const Sprite* sp = m->sprite.get();
    if (!sp || !sp->texture) continue;
    if (!(cam.cullingMask & (1 << (m->gameObject().layer() & 31)))) continue;
    Vector2 c[4];
    SpriteCorners(*sp, false, false, m->transform().localToWorldMatrix(), c);
    addState(pass_, prog, nullptr, textures_.Get(*sp->texture), 0);
    PushQuad(pass_.verts, pass_.indices, c, sp->uvRect(), Color::white());
    pass_.commands.back().count += 6;
    ++stats_.masks;
  }
  // Overlapping masks combine by the larger coverage.
  glBlendEquation(GL_MAX);
  // GL_MAX ignores the factors: coverages 0.3 and 0.8 give 0.8. The normal equation and factors
  // are restored below because the passes that follow depend on them.
  glBlendFunc(GL_ONE, GL_ONE);
  // The black texture is bound in the mask slot because sampling maskTex_ while rendering into it
  // would be a feedback loop, with undefined results.
  submit(pass_, viewProj, width, height, textures_.Black());
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  return stats_.masks > 0;
}

// Returns the glyph atlas for a font at one pixel size, baking and uploading it on first use. The
// map keeps ownership. On a failed bake the result is null and callers must not rely on *tex.
GlyphAtlas* GlRenderer::atlas(const Font& f, int pixelSize, unsigned* tex) {
  // The id is shifted to leave the low ten bits for the size: id 3 at 24 pixels gives 3 * 1024 +
  // 24 = 3096. The font pointer is compared as well, so an entry belonging to another font is
  // baked anew.
  uint64_t key = (f.instanceId() << 10) ^ static_cast<uint64_t>(pixelSize);
  auto it = atlases_.find(key);
  if (it != atlases_.end() && it->second.font.get() == &f) {
    *tex = it->second.texture;
    return it->second.atlas.get();  // null for a font that could not be baked
  }
  AtlasEntry e;
  e.font = const_cast<Font*>(&f);
  e.atlas = GlyphAtlas::Bake(f, pixelSize);
  if (!e.atlas) {
    if (it != atlases_.end() && it->second.texture) glDeleteTextures(1, &it->second.texture);
    // The failure is stored too, so a font that cannot be baked is not tried again every frame.
    atlases_[key] = std::move(e);
    return nullptr;
  }
  // Coverage in the red channel; the text shader reads it as premultiplied white.
  std::vector<uint8_t> rows(e.atlas->bitmap().size());
  const int w = e.atlas->width(), h = e.atlas->height();
  // Reverses the rows, since glTexImage2D takes the bottom row first: with h = 4, row 0 moves to
  // row 3.
  for (int y = 0; y < h; ++y)
    std::copy_n(e.atlas->bitmap().begin() + static_cast<long>(y) * w, w,
                rows.begin() + static_cast<long>(h - 1 - y) * w);
  glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  // Rows are tightly packed single bytes. The default alignment of 4 would expect a 30-pixel row
  // to take 32 bytes and skew the glyphs.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, rows.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The entry holds a bare GL name, so the old texture must be deleted before the entry is
  // overwritten.
  if (it != atlases_.end() && it->second.texture) glDeleteTextures(1, &it->second.texture);
  *tex = e.texture;
  // Taken before the move empties e. The atlas itself stays at the same address and lives until
  // its map entry is replaced.
  GlyphAtlas* raw = e.atlas.get();
  atlases_[key] = std::move(e);
  return raw;
}

void GlRenderer::drawGraphic(Graphic& g, Pass& p) {
  RectTransform* rt = g.rectTransform();
  if (!rt) return;
  Rect rect = rt->rect();
  scratch_.clear();
  // White multiplied by the graphic's colour gives a flat fill for images without a sprite.
  unsigned tex = textures_.White();
  const Material* mat = g.material.get();
  std::string_view shader = mat ? std::string_view(mat->shaderName()) : std::string_view("UI/Default");
  if (auto* img = dynamic_cast<Image*>(&g)) {
    Rect uv{0, 0, 1, 1};
    if (const Sprite* sp = img->sprite.get(); sp && sp->texture) {
      tex = textures_.Get(*sp->texture);
      uv = sp->uvRect();
      if (img->preserveAspect && sp->rect.height > 0) rect = FitAspect(rect, sp->rect.width / sp->rect.height, rt->pivot);
    }
    BuildImageMesh(*img, rect, uv, scratch_);
  } else if (auto* txt = dynamic_cast<Text*>(&g)) {
    // A damaged font, or one that cannot be baked, falls back to the default.
    const Font* font = txt->font && !txt->font->damaged() ? txt->font.get() : Font::Default();
    if (!font || txt->text.empty() || txt->fontSize <= 0) return;
    // Glyphs are baked at their on-screen size and laid out at the inverse scale. Font size 20
    // under scale 1.5 bakes at 30 pixels, Layout gets 20 / 30, and the world matrix multiplies by
    // 1.5 again, so one texel meets one pixel. fabs keeps the size positive for mirrored text.
    float scale = std::fabs(txt->transform().lossyScale().y);
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(txt->fontSize) * scale)));
    GlyphAtlas* a = atlas(*font, px, &tex);
    if (const Font* fallback = Font::Default(); !a && fallback && fallback != font) a = atlas(*fallback, px, &tex);
    if (!a) return;
    a->Layout(txt->text, rect, txt->alignment, txt->lineSpacing,
              static_cast<float>(txt->fontSize) / static_cast<float>(a->pixelSize()), scratch_);
    if (!mat) shader = "UI/Text";
  } else {
    return;
  }
  // Leaves before addState, so an empty mesh neither adds a command nor splits the running batch.
  if (scratch_.indices.empty()) return;
  addState(p, programs_.Get(shader), mat, tex, 0);
  emit(p, scratch_, g.transform().localToWorldMatrix(), g.color);
  ++stats_.graphics;
}

// The canvas tree's graphics and particle systems in drawing order (later ones on top).
static void CollectCanvasItems(Transform& t, std::vector<Behaviour*>& out) {
  SceneObject& o = t.gameObject();
  // An inactive object hides its whole subtree, so the recursion stops here.
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (b && (dynamic_cast<Graphic*>(b) || dynamic_cast<ParticleSystem*>(b)) && b->isActiveAndEnabled())
      out.push_back(b);
  }
  // Children follow their parent's own components, so they draw over it, and later siblings draw
  // over earlier ones.
  for (Transform* ch : t.children()) CollectCanvasItems(*ch, out);
}

// Canvas particles: in canvas units (world positions there are screen pixels),
// with the UI shader unless the system has a material.
void GlRenderer::drawParticles(const ParticleSystem& ps, Pass& p) {
  if (ps.particleCount() == 0) return;
  const Material* mat = ps.sharedMaterial();
  if (drawsNothing(mat, Color::white())) return;
  float aspect;
  const Texture* t;
  Rect uv = ParticleUv(ps, &aspect, &t);
  std::string_view shader = mat ? std::string_view(mat->shaderName()) : std::string_view("UI/Default");
  addState(p, programs_.Get(shader), mat, t ? textures_.Get(*t) : textures_.White(), 0);
  uint32_t n = AppendParticleQuads(ps, uv, aspect, p.verts, p.indices);
  // The quads were appended straight to the pass, so the command opened by addState has to be told
  // how many indices it gained.
  p.commands.back().count += n;
  stats_.particles += static_cast<int>(n / 6);
}

void GlRenderer::drawCanvases(Engine&, unsigned fbo, int width, int height) {
  auto* reg = CanvasRegistry::Find();
  if (!reg) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  // All canvases share one pass, so neighbouring graphics with equal state can merge even across
  // canvases, while index order preserves the drawing order.
  pass_.clear();
  std::vector<Behaviour*> items;
  for (Canvas* c : reg->RootsInDrawOrder()) {
    items.clear();
    CollectCanvasItems(c->transform(), items);
    for (Behaviour* b : items) {
      // CollectCanvasItems admits only particle systems and graphics, which is why whatever is not
      // the former can be cast to Graphic without a check.
      if (auto* ps = dynamic_cast<ParticleSystem*>(b))
        drawParticles(*ps, pass_);
      else
        drawGraphic(static_cast<Graphic&>(*b), pass_);
    }
  }
  // Canvas commands all carry mask mode 0, so the black texture merely fills the mask slot.
  submit(pass_, ScreenViewProj(width, height), width, height, textures_.Black());
}

}  // namespace eng::gl
