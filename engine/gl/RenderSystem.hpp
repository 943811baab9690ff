#pragma once
// The drawing step of the frame loop: when an output (a window or a headless
// framebuffer) is attached, every frame is drawn into it in the draw phase.
// Without an output (unit tests of game code) nothing is drawn.
#include <memory>

#include "engine/runtime/Engine.hpp"

namespace eng {

namespace gl {
class GlRenderer;
class FrameFences;
}

// What the last drawn frame held.
struct RenderStats {
  int drawCalls = 0;      // every draw call, meshes and sky included
  int sprites = 0;   // world sprites drawn
  int meshes = 0;         // mesh items (object x sub-mesh) drawn
  int meshDrawCalls = 0;  // of drawCalls, those of meshes (repeated meshes share one)
  int masks = 0;     // masks drawn into the coverage buffer
  int graphics = 0;  // UI graphics drawn
  int particles = 0; // particle quads drawn, world and UI
  int cameras = 0;
  int batches = 0;        // commands submitted (sprite, canvas and mask batches)
  long triangles = 0;     // of those commands and the meshes' items
  // Milliseconds: the draw lists' steps (world sprites; the canvas pass counts
  // as collect) and the GL calls of the whole frame.
  double collectMs = 0, sortMs = 0, batchMs = 0, submitMs = 0;
};

// Where frames go; its OpenGL context is current while the engine runs.
class RenderOutput {
 public:
  virtual ~RenderOutput() = default;
  virtual unsigned framebuffer() const = 0;  // 0: the window's
  virtual int width() const = 0;
  virtual int height() const = 0;
};

class RenderSystem : public EngineSystem {
 public:
  RenderSystem();
  ~RenderSystem() override;

  // Starts drawing into `out` (its context must be current); null stops.
  void Attach(RenderOutput* out);
  RenderOutput* output() const { return output_; }
  // Draws the current state now (outside the frame loop: a first picture, tests).
  void DrawNow(Engine& e);
  const RenderStats& stats() const;
  // The cameras draw at this share of the output's resolution (0..1], upscaled
  // into it; the canvases and everything drawn after them keep full
  // resolution, so text stays sharp while the world costs fewer pixels.
  // Screen sizes, camera rectangles and pointer positions stay in output
  // pixels. 1 (the default): no extra pass.
  void SetWorldScale(float scale);
  float worldScale() const { return worldScale_; }
  // Frames drawn and fenced since Attach (the fence bounds frames in flight).
  unsigned long fencedFrames() const;

  void OnDraw(Engine& e) override;
  int order() const override { return 100; }  // after the UI layout

 private:
  RenderOutput* output_ = nullptr;
  float worldScale_ = 1;
  std::unique_ptr<gl::GlRenderer> gl_;
  std::unique_ptr<gl::FrameFences> fences_;  // frames in flight, window and headless alike
};

}  // namespace eng
