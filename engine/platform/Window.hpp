#pragma once
// A desktop window (SDL2) with an OpenGL 3.3 core context (in the web build:
// the page's canvas with a WebGL 2 context). It turns mouse,
// touch (first finger), key and resize events into input for the engine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/RenderSystem.hpp"

namespace eng {

class InputSystem;

class Window : public RenderOutput {
 public:
  // Null with `error` set when no window can be opened (no display, no GL 3.3).
  static std::unique_ptr<Window> Create(int width, int height, const std::string& title, std::string* error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  unsigned framebuffer() const override { return 0; }
  int width() const override;   // drawable pixels
  int height() const override;

  // The window's size in points (the web build's page resizes its canvas).
  void SetSize(int width, int height);
  // Queues this frame's events on `in`; false once the player closed the window.
  bool PollEvents(InputSystem& in);
  void Present();
  // Asks for a new window size (a turned device profile); the drawable follows.
  void Resize(int width, int height);
  // Swap interval 1 when the driver allows it.
  bool vsync() const { return vsync_; }
  // RGBA8 rows of the last drawn frame, top row first.
  std::vector<uint8_t> ReadPixels() const;

 private:
  Window() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  int64_t finger_ = -1;  // the touch that acts as the primary pointer
};

}  // namespace eng
