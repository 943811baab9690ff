/*
 * Draws a frame: each camera in order of depth, then the canvases on top. DrawFrame picks the
 * target and sets the shared blend state; drawCamera collects the visible items, draws masks and
 * shadows, then the 3D passes and last the sprites. Sprites, masks and canvases all end in submit,
 * which streams one batch through a single vertex array. The mask, multisample and world targets
 * are made when first needed and remade when their size or format changes. Because the helpers
 * bind framebuffers of their own, each pass binds its target after calling them.
 */
#include "engine/gl/GlRenderer.hpp"

#include <chrono>
#include <algorithm>
#include <cmath>

#include "engine/assets/Project.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/GuidePass.hpp"
#include "engine/gl/MeshPass.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/ui/CanvasBatch.hpp"
#include "engine/ui/CanvasRegistry.hpp"

namespace eng::gl {

namespace {

// World (x, y) to clip space for an orthographic view; depth is not used
// (2D drawing order comes from sorting), so z maps to 0.
Matrix4x4 OrthoViewProj(const Camera& cam) {
  // The scale is fixed at 1, so scaling the camera's object does not zoom the view.
  const Transform& t = cam.transform();
  Matrix4x4 view = Matrix4x4::TRS(t.position(), t.rotation(), {1, 1, 1}).inverseAffine();
  float hh = cam.orthographicSize;
  if (!cam.orthographic) hh = std::tan(cam.fieldOfView * 0.5f * math::Deg2Rad) * std::fabs(t.position().z);
  float hw = hh * cam.aspect();
  Matrix4x4 proj;
  // The half extents become the edges of clip space: size 5 with aspect 1.6 gives hw = 8, so x = 8
  // lands at 1. A zero extent gives scale 0 instead of a division by zero.
  proj.at(0, 0) = hw != 0 ? 1 / hw : 0;
  proj.at(1, 1) = hh != 0 ? 1 / hh : 0;
  proj.at(2, 2) = 0;
  return proj * view;
}

// Pixels to clip space with the origin at the bottom left: for w = 800, x = 0 gives -1, 400 gives
// 0 and 800 gives 1. Both sizes must be above zero, which DrawFrame checks before anything is
// drawn.
Matrix4x4 ScreenViewProj(int w, int h) {
  Matrix4x4 m;
  m.at(0, 0) = 2.0f / static_cast<float>(w);
  m.at(1, 1) = 2.0f / static_cast<float>(h);
  m.at(2, 2) = 0;
  m.at(0, 3) = -1;
  m.at(1, 3) = -1;
  return m;
}

}  // namespace

GlRenderer::GlRenderer()
    : meshPass_(std::make_unique<MeshPass>(programs_, textures_)),
      guidePass_(std::make_unique<GuidePass>()),
      builder_(DrawnByCanvas),
      canvasBuilder_(builder_, &glyphs_) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  // Attributes 0 to 3 are 2, 2, 2 and 4 floats, at byte offsets 0, 8, 16 and 24. They must match
  // the layout of DrawVertex, and both buffers are bound first so that the vertex array records
  // them.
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

GlRenderer::~GlRenderer() {
  // The mesh pass was given programs_ and textures_, so it goes while both members still exist.
  meshPass_.reset();
  guidePass_.reset();
  if (maskTex_) glDeleteTextures(1, &maskTex_);
  if (maskFbo_) glDeleteFramebuffers(1, &maskFbo_);
  if (msaaFbo_) {
    glDeleteFramebuffers(1, &msaaFbo_);
    glDeleteRenderbuffers(1, &msaaColor_);
    glDeleteRenderbuffers(1, &msaaDepth_);
  }
  if (worldFbo_) {
    glDeleteFramebuffers(1, &worldFbo_);
    glDeleteTextures(1, &worldColor_);
    glDeleteRenderbuffers(1, &worldDepth_);
  }
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
}

// Does nothing while the size is unchanged. It leaves maskFbo_ bound only when it reallocates, so
// the caller binds the framebuffer itself.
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

int GlRenderer::msaaSamples() {
  // Negative means the driver has not been asked yet. A project value of 8 on a driver with a
  // limit of 4 gives 4, and 0 gives 1, meaning no multisampling.
  if (maxSamples_ < 0) {
    GLint n = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &n);
    maxSamples_ = n;
  }
  return std::max(1, std::min(Project::Current().msaa, maxSamples_));
}

// A resolving blit needs the same colour format on both sides: the game's own
// framebuffers are RGBA8; a window's or a page's canvas may have no alpha.
unsigned GlRenderer::colorFormatOf(unsigned fbo) {
  if (fbo != 0) return GL_RGBA8;
  // Asked once and kept. This leaves framebuffer 0 bound, so it must run before the draw target is
  // bound.
  if (!defaultFormat_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
#ifdef __EMSCRIPTEN__
    constexpr GLenum kBack = GL_BACK;
#else
    constexpr GLenum kBack = GL_BACK_LEFT;
#endif
    // Starts at 8 so that a query that fails, and so writes nothing, still chooses RGBA8.
    GLint alpha = 8;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, kBack, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    defaultFormat_ = alpha > 0 ? GL_RGBA8 : GL_RGB8;
  }
  return defaultFormat_;
}

void GlRenderer::ensureMsaaTarget(int w, int h, int samples, unsigned format) {
  if (msaaFbo_ && msaaW_ == w && msaaH_ == h && msaaSamplesMade_ == samples && msaaFormat_ == format) return;
  if (!msaaFbo_) {
    glGenFramebuffers(1, &msaaFbo_);
    glGenRenderbuffers(1, &msaaColor_);
    glGenRenderbuffers(1, &msaaDepth_);
  }
  // Colour and depth need the same sample count, or the framebuffer is incomplete; so both are
  // allocated again when any of the values changes.
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
  msaaW_ = w;
  msaaH_ = h;
  msaaSamplesMade_ = samples;
  msaaFormat_ = format;
}

// The smaller target used at a reduced world scale. It has one sample per pixel, which allows the
// scaling blit at the end of the frame.
void GlRenderer::ensureWorldTarget(int w, int h) {
  if (worldFbo_ && worldW_ == w && worldH_ == h) return;
  if (!worldFbo_) {
    glGenFramebuffers(1, &worldFbo_);
    glGenTextures(1, &worldColor_);
    glGenRenderbuffers(1, &worldDepth_);
  }
  glBindTexture(GL_TEXTURE_2D, worldColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, worldDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, worldFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, worldColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, worldDepth_);
  // Pixels no camera covers are black, not whatever the new storage held.
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  worldW_ = w;
  worldH_ = h;
}

// The camera's rectangle in pixels of the current target, using the factors DrawFrame set for this
// frame.
GlRenderer::PixelBox GlRenderer::targetRect(const Camera& cam) const {
  const Rect px = cam.pixelRect();
  auto at = [](float v, float k) { return static_cast<int>(std::lround(v * k)); };
  const int x = at(px.x, toTargetX_), y = at(px.y, toTargetY_);
  // At scale 0.5, cameras covering 0-101 and 101-200 get 0-51 and 51-100. Rounding the sizes
  // instead would give the second a width of 50 and push it one pixel over the edge.
  if (toTargetX_ == 1 && toTargetY_ == 1) return {x, y, at(px.width, 1), at(px.height, 1)};
  // Edges rounded, not sizes, so cameras side by side still meet.
  return {x, y, at(px.x + px.width, toTargetX_) - x, at(px.y + px.height, toTargetY_) - y};
}

// Uploads the whole batch once, then draws each command from its range of indices, changing
// program, material and texture only when they differ from the previous command. It sets no blend,
// depth or viewport state; the caller must have done so.
void GlRenderer::submit(const DrawBatch& p, const Matrix4x4& viewProj, int width, int height, unsigned maskTex) {
  if (p.indices.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.verts.size() * sizeof(DrawVertex)), p.verts.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * sizeof(uint32_t)),
               p.indices.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, maskTex);
  glActiveTexture(GL_TEXTURE0);
  const Program* prog = nullptr;
  std::string_view progShader;
  bool progMasked = false;
  // The revision is kept beside the pointer, so a material changed in place is applied again.
  const Material* mat = nullptr;
  uint64_t matRev = 0;
  unsigned tex = 0;
  for (const DrawCommand& c : p.commands) {
    if (c.count == 0) continue;
    // The program is looked up again only when the shader name or the mask variant changes.
    const bool masked = c.maskMode != 0;
    bool newProgram = false;
    // Compares the address of the name, not its characters. The same name stored elsewhere costs
    // only another lookup, which returns the same program and so changes no state.
    if (!prog || c.shader.data() != progShader.data() || c.shader.size() != progShader.size() ||
        masked != progMasked) {
      const Program* next = &programs_.Get(c.shader, masked);
      progShader = c.shader;
      progMasked = masked;
      newProgram = next != prog;
      prog = next;
    }
    if (newProgram) {
      glUseProgram(prog->id);
      // Uniforms belong to a program, so the matrix and target size are set at every switch, and
      // the material is applied again below.
      if (auto* u = prog->find("uViewProj")) glUniformMatrix4fv(u->location, 1, GL_FALSE, viewProj.m);
      if (auto* u = prog->find("uTargetSize"))
        glUniform2f(u->location, static_cast<float>(width), static_cast<float>(height));
    }
    uint64_t rev = c.material ? c.material->revision() : 0;
    if (newProgram || c.material != mat || rev != matRev) {
      GlPrograms::ApplyMaterial(*prog, c.material);
      mat = c.material;
      matRev = rev;
    }
    // Comes after ApplyMaterial, so the command's mode wins over a material property of the same
    // name.
    if (c.maskMode) GlPrograms::SetInt(*prog, "uMaskMode", c.maskMode);
    // A backend texture is already a GL name and is used as it is; otherwise the command's texture
    // is looked up, and a command with neither samples white.
    const unsigned want =
        c.backendTexture ? c.backendTexture : c.texture ? textures_.Get(*c.texture) : textures_.White();
    if (want != tex) {
      tex = want;
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    // The offset is in bytes: a command starting at index 6 reads from byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.first) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    ++stats_.batches;
    stats_.triangles += static_cast<long>(c.count / 3);
  }
  glBindVertexArray(0);
}

void GlRenderer::DrawFrame(Engine& e, unsigned fbo, int width, int height) {
  const auto start = std::chrono::steady_clock::now();
  // Cleared before the size check, so a frame with no area reports zeros and not the last frame's
  // numbers.
  stats_ = {};
  meshPass_->ResetStats();
  builder_.BeginFrame();
  if (width <= 0 || height <= 0) return;
  // At a reduced world scale the cameras draw into a smaller target that is
  // upscaled into the frame before the canvases, which keep every pixel.
  const int tw = std::max(1, static_cast<int>(std::lround(width * worldScale_)));
  // Rounded and kept at 1 or more: a height of 720 at 0.5 gives 360. A scale so near 1 that both
  // sizes round to the full ones draws straight into fbo.
  const int th = std::max(1, static_cast<int>(std::lround(height * worldScale_)));
  const bool scaled = tw != width || th != height;
  if (scaled) ensureWorldTarget(tw, th);
  const unsigned target = scaled ? worldFbo_ : fbo;
  // Taken from the rounded sizes and not from worldScale_: a width of 101 at 0.5 gives 51, and the
  // factor 51 / 101 puts a full-width camera exactly on the target's edge.
  toTargetX_ = scaled ? static_cast<float>(tw) / static_cast<float>(width) : 1;
  toTargetY_ = scaled ? static_cast<float>(th) / static_cast<float>(height) : 1;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, scaled ? tw : width, scaled ? th : height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Blending for premultiplied colours. The sprites and canvases rely on it, so drawMasks puts it
  // back after its own mode.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  std::vector<Camera*> cams;
  if (auto* reg = RenderRegistry::Find()) {
    // An override replaces all registered cameras and is drawn without asking whether it is
    // enabled.
    if (Camera* view = reg->viewOverride()) cams.push_back(view);
    else
      for (Camera* c : reg->cameras())
        if (c->isActiveAndEnabled()) cams.push_back(c);
  }
  // Lower depths come first and lie underneath; a stable sort keeps cameras of equal depth in
  // registry order, so they do not swap between frames.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  if (cams.empty()) {
    // Each camera clears its own rectangle. With none, this clear keeps the canvases from being
    // drawn over the previous frame.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  if (auto* guides = e.FindSystem<DebugDrawSystem>())
    guidePass_->Prepare(guides->shapes);
  else
    guidePass_->Prepare({});
  for (Camera* c : cams) drawCamera(e, *c, target, scaled ? tw : width, scaled ? th : height);
  if (scaled) {
    // Only colour is copied, stretched with linear filtering. Binding fbo afterwards sets it for
    // both reading and drawing again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, worldFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, tw, th, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  }
  drawCanvases(e, fbo, width, height);
  stats_.meshes = meshPass_->stats().meshes;
  stats_.meshDrawCalls = meshPass_->stats().drawCalls;
  stats_.drawCalls += meshPass_->stats().drawCalls;
  if (e.time().frameCount % 120 == 0) textures_.Collect();
  meshPass_->EndFrame(e.time().frameCount);
  const auto& steps = builder_.stepTimes();
  // Added, not assigned, because drawCanvases has already put its build time in collectMs.
  stats_.collectMs += steps.collect, stats_.sortMs = steps.sort, stats_.batchMs = steps.batch;
  const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Whatever the measured steps do not explain counts as submission: 5 ms in total with 1.5, 0.5
  // and 1 measured leaves 2. The floor keeps timer differences from giving a negative time.
  stats_.submitMs = std::max(0.0, total - stats_.collectMs - stats_.sortMs - stats_.batchMs);
}

void GlRenderer::drawCamera(Engine& e, Camera& cam, unsigned fbo, int width, int height) {
  ++stats_.cameras;
  const PixelBox box = targetRect(cam);
  const int vx = box.x, vy = box.y, vw = box.w, vh = box.h;
  // A camera without area draws nothing, though it is already counted in the statistics.
  if (vw <= 0 || vh <= 0) return;
  // Meshes get the camera's projection with depth; sprites under an
  // orthographic camera keep the flat one (no near / far clipping).
  const Matrix4x4 viewProj3D = cam.projectionMatrix() * cam.worldToCameraMatrix();
  const Matrix4x4 viewProj = cam.orthographic ? OrthoViewProj(cam) : viewProj3D;

  // Must come before DrawShadows and hasWork, which depend on what was collected for this camera.
  meshPass_->Collect(cam, viewProj3D, &RenderSettings::Of(e.activeScene()));
  // The list is shared by all cameras, so the previous one's items are removed first.
  list_.clear();
  if (auto* reg = RenderRegistry::Find()) builder_.Build(*reg, cam, list_);
  stats_.sprites += list_.sprites;
  stats_.particles += list_.particles;
  // Black stands for no coverage and is used whenever this camera has no mask quads.
  unsigned maskTex = textures_.Black();
  if (!list_.masks.commands.empty() && drawMasks(cam, viewProj, width, height)) maskTex = maskTex_;
  meshPass_->DrawShadows();

  // Only a camera with something of the 3D pass draws multisampled, so the
  // frames of 2D cameras stay exactly as they were.
  const int samples = meshPass_->hasWork() || !guidePass_->empty() ? msaaSamples() : 1;
  if (samples > 1) ensureMsaaTarget(width, height, samples, colorFormatOf(fbo));
  // Bound only now, since the mask pass and the creation of targets bind framebuffers of their
  // own.
  glBindFramebuffer(GL_FRAMEBUFFER, samples > 1 ? msaaFbo_ : fbo);
  glViewport(vx, vy, vw, vh);
  // glClear ignores the viewport; without the scissor this camera would wipe what earlier ones
  // drew beside it.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  Color bg = cam.backgroundColor;
  // Premultiplied to match the blending: red 0.8 at alpha 0.5 is cleared to 0.4.
  glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, bg.a);
  // The depth clear obeys the depth mask, so writing must be on or old depths would remain.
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
  if (samples > 1) {
    // The resolve: a multisampled source needs the same rectangle on both sides.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    // Resolved before the sprites, which are then drawn directly into fbo over the finished 3D
    // image. The blit replaces the whole rectangle, so sprites drawn earlier would be lost.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(vx, vy, vx + vw, vy + vh, vx, vy, vx + vw, vy + vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  }
  // The camera's viewport is still set here, while width and height describe the whole target for
  // uTargetSize.
  submit(list_.items, viewProj, width, height, maskTex);
  glViewport(0, 0, width, height);
}

bool GlRenderer::drawMasks(Camera& cam, const Matrix4x4& viewProj, int width, int height) {
  // As large as the whole target and drawn with the same camera rectangle, so each mask pixel lies
  // where the sprite pixel it covers will be.
  ensureMaskTarget(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo_);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  const PixelBox box = targetRect(cam);
  glViewport(box.x, box.y, box.w, box.h);
  stats_.masks += list_.maskQuads;
  // Overlapping masks combine by the larger coverage.
  glBlendEquation(GL_MAX);
  // GL_MAX ignores the factors: coverages of 0.4 and 0.7 leave 0.7, not a sum.
  glBlendFunc(GL_ONE, GL_ONE);
  // Black goes on the mask unit because maskTex_ is being written; sampling it in the same draw
  // would be undefined.
  submit(list_.masks, viewProj, width, height, textures_.Black());
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // False when no quad was made, and the caller then keeps the black texture.
  return list_.maskQuads > 0;
}

// Runs after any upscaling, with the full frame size, so one canvas unit is one pixel whatever the
// world scale.
void GlRenderer::drawCanvases(Engine&, unsigned fbo, int width, int height) {
  auto* reg = CanvasRegistry::Find();
  if (!reg) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  const auto start = std::chrono::steady_clock::now();
  canvasBuilder_.Build(*reg, canvasBatch_);
  // Only the build is timed as collecting; the submit below falls into the remainder DrawFrame
  // works out.
  stats_.collectMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  stats_.graphics += canvasBuilder_.graphics();
  stats_.particles += canvasBuilder_.particleQuads();
  // Canvases do not use the cameras' sprite masks, so the mask unit gets black.
  submit(canvasBatch_, ScreenViewProj(width, height), width, height, textures_.Black());
}

}  // namespace eng::gl
