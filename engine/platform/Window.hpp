#pragma once
// A desktop window (SDL2) with an OpenGL 3.3 core context (in the web build:
// the page's canvas with a WebGL 2 context). It turns mouse,
// touch (every finger; the first is the primary pointer), key and resize events into input for the engine.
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

  // The game's view: the whole drawable, or the centred rectangle that the
  // aspect range allows (see setAspectRange), drawn offscreen and copied in.
  unsigned framebuffer() const override;
  int width() const override;   // pixels of the game's view
  int height() const override;

  // The window's size in points (the web build's page resizes its canvas).
  void SetSize(int width, int height);
  // Keeps the game's view between these aspects (width / height): a wider
  // window gets bars left and right, a taller one above and below. 0 lifts a limit.
  void setAspectRange(float minAspect, float maxAspect);
  struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;  // drawable pixels, bottom-left origin
    bool operator==(const Viewport&) const = default;
  };
  Viewport viewport() const;
  // The view inside a drawable of dw x dh pixels kept between the aspects (0 lifts a limit).
  static Viewport FitView(int dw, int dh, float minAspect, float maxAspect);

  // Queues this frame's events on `in`; false once the player closed the window.
  bool PollEvents(InputSystem& in);
  void Present();
  // Asks for a new window size (a turned device profile); the drawable follows.
  void Resize(int width, int height);
  // Swap interval 1 when the driver allows it.
  bool vsync() const { return vsync_; }
  // RGBA8 rows of the last drawn frame, top row first.
  std::vector<uint8_t> ReadPixels() const;
  // Whether the window has the keyboard focus (false once another window took it).
  bool focused() const { return focused_; }
  // Desktop-sized fullscreen and back.
  void ToggleFullscreen();
  void setTitle(const std::string& title);

 private:
  Window() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  // SDL's finger ids by the input system's finger id (the index; -1 free), so
  // a finger lifted leaves its small id to the next one down.
  std::vector<int64_t> fingers_;
  int fingerIndex(int64_t sdlId, bool claim);
  bool focused_ = true;
  float minAspect_ = 0, maxAspect_ = 0;
  bool letterboxed() const;
  void drawableSize(int* w, int* h) const;
  // The offscreen view while letterboxed, remade when its size changes.
  mutable unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  mutable int fboW_ = 0, fboH_ = 0;
};

}  // namespace eng
