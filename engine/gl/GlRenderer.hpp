#pragma once
// Draws a frame of the current engine with OpenGL 3.3: every camera's world
// renderers (sorted, batched, masked through a coverage buffer), then the
// screen-space canvases. Needs a current context for its whole life.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Matrix4x4.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/ui/CanvasBatch.hpp"
#include "engine/gl/GlGlyphAtlases.hpp"
#include "engine/gl/GlPrograms.hpp"
#include "engine/gl/GlTextures.hpp"

namespace eng {
class Engine;
class Camera;
}  // namespace eng

namespace eng::gl {

class MeshPass;
class GuidePass;

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws into framebuffer `fbo` of the given size.
  void DrawFrame(Engine& e, unsigned fbo, int width, int height);
  // The cameras' share of the frame's resolution (0..1]: below 1 the world is
  // drawn into a smaller target and upscaled, the canvases stay full size.
  void SetWorldScale(float scale) { worldScale_ = scale > 0 && scale < 1 ? scale : 1; }
  float worldScale() const { return worldScale_; }
  const RenderStats& stats() const { return stats_; }
  GlTextures& textures() { return textures_; }

 private:
  // Uploads the batch's buffers and submits its commands in order.
  void submit(const DrawBatch& p, const Matrix4x4& viewProj, int width, int height, unsigned maskTex);
  // A camera's draw list (world sprites and particles, masks resolved), then
  // the mask coverage it reads and its commands.
  void drawCamera(Engine& e, Camera& cam, unsigned fbo, int width, int height);
  bool drawMasks(Camera& cam, const Matrix4x4& viewProj, int width, int height);
  // A camera's pixel rectangle in the target the cameras draw into.
  struct PixelBox {
    int x, y, w, h;
  };
  PixelBox targetRect(const Camera& cam) const;
  void ensureWorldTarget(int width, int height);
  void drawCanvases(Engine& e, unsigned fbo, int width, int height);
  void ensureMaskTarget(int width, int height);
  // The project's samples per pixel for the 3D pass, within what the driver offers; 1: none.
  int msaaSamples();
  void ensureMsaaTarget(int width, int height, int samples, unsigned format);
  // The colour format of the frame's framebuffer, which the resolve must match.
  unsigned colorFormatOf(unsigned fbo);

  GlPrograms programs_;
  GlTextures textures_;
  std::unique_ptr<MeshPass> meshPass_;
  std::unique_ptr<GuidePass> guidePass_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  unsigned maskFbo_ = 0, maskTex_ = 0;
  int maskW_ = 0, maskH_ = 0;
  // The 3D pass draws here when anti-aliased, then resolves into the frame.
  unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaW_ = 0, msaaH_ = 0, msaaSamplesMade_ = 0, maxSamples_ = -1;
  unsigned msaaFormat_ = 0, defaultFormat_ = 0;
  // The reduced-scale world (RGBA8 texture + depth / stencil), upscaled into the frame.
  float worldScale_ = 1;
  float toTargetX_ = 1, toTargetY_ = 1;  // this frame's camera pixels to target pixels
  unsigned worldFbo_ = 0, worldColor_ = 0, worldDepth_ = 0;
  int worldW_ = 0, worldH_ = 0;
  GlGlyphAtlases glyphs_;
  DrawListBuilder builder_;
  CanvasBatchBuilder canvasBuilder_;
  DrawList list_;
  DrawBatch canvasBatch_;
  RenderStats stats_;
};

}  // namespace eng::gl
