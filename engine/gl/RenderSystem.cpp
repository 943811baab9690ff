/*
 * Draws frames into the attached output and fences each one after drawing. Attach creates renderer
 * and fences together and drops them together, so the draw paths test only the renderer. Both
 * paths bring Screen to the output's size before any layout.
 */
#include "engine/gl/RenderSystem.hpp"

#include "engine/gl/FrameFences.hpp"
#include "engine/gl/GlRenderer.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/ui/EventSystem.hpp"

namespace eng {

namespace {
const RenderStats kNoStats{};
}

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

void RenderSystem::Attach(RenderOutput* out) {
  output_ = out;
  if (!out) {
    fences_.reset();
    gl_.reset();
    return;
  }
  if (!gl_) gl_ = std::make_unique<gl::GlRenderer>();
  gl_->SetWorldScale(worldScale_);
  if (!fences_) fences_ = std::make_unique<gl::FrameFences>();
}

void RenderSystem::SetWorldScale(float scale) {
  // Out of range or NaN falls back to 1: 0.5 stays, 0 and 1.5 become 1.
  worldScale_ = scale > 0 && scale < 1 ? scale : 1;
  if (gl_) gl_->SetWorldScale(worldScale_);
}

const RenderStats& RenderSystem::stats() const { return gl_ ? gl_->stats() : kNoStats; }
unsigned long RenderSystem::fencedFrames() const { return fences_ ? fences_->frames() : 0; }

void RenderSystem::DrawNow(Engine& e) {
  if (!output_ || !gl_) return;
  int w = output_->width(), h = output_->height();
  if (Screen::width() != w || Screen::height() != h) Screen::SetSize(w, h);
  LayoutAllCanvases(e);
  gl_->DrawFrame(e, output_->framebuffer(), w, h);
  fences_->EndFrame();
}

void RenderSystem::OnDraw(Engine& e) {
  if (!output_ || !gl_) return;
  int w = output_->width(), h = output_->height();
  if (Screen::width() != w || Screen::height() != h) {
    // The UI layout already ran this frame with the old size, so a resize needs another.
    Screen::SetSize(w, h);
    LayoutAllCanvases(e);
  }
  gl_->DrawFrame(e, output_->framebuffer(), w, h);
  fences_->EndFrame();
}

}  // namespace eng
