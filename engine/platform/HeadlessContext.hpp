#pragma once
// An OpenGL 3.3 core context without any display: EGL's surfaceless platform
// (Mesa llvmpipe here), drawing into an offscreen framebuffer of colour plus
// depth-stencil that can be read back as pixels. The EGL context itself is
// shared by every HeadlessContext of the process and lives as long as it;
// each HeadlessContext owns its framebuffer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/RenderSystem.hpp"

namespace eng {

class HeadlessContext : public RenderOutput {
 public:
  // Null with `error` set when no context can be made.
  static std::unique_ptr<HeadlessContext> Create(int width, int height, std::string* error = nullptr);
  ~HeadlessContext() override;
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  int width() const override { return width_; }
  int height() const override { return height_; }
  unsigned framebuffer() const override { return fbo_; }
  // Re-creates the framebuffer at a new size.
  void Resize(int width, int height);
  // Binds the offscreen framebuffer for drawing.
  void Bind();
  // RGBA8 rows, top row first (ready for an image file).
  std::vector<uint8_t> ReadPixels() const;
  std::string rendererName() const;

 private:
  HeadlessContext() = default;
  void makeFramebuffer();
  void freeFramebuffer();
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

// Writes RGBA8 rows (top row first) as a PNG; false with `error` set on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace eng
