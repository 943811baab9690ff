#include "engine/platform/Window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/input/Input.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/runtime/Screen.hpp"

namespace eng {

namespace {
std::string KeyName(SDL_Keycode k) {
  std::string n = SDL_GetKeyName(k);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return n;
}
}  // namespace

std::unique_ptr<Window> Window::Create(int width, int height, const std::string& title, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    return nullptr;
  };
#ifndef __EMSCRIPTEN__
  // Without a display server, SDL's probing only prints noise before it fails.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
    return fail("no display: DISPLAY and WAYLAND_DISPLAY are not set");
#endif
  // Touch comes as touch events; SDL's mouse copies of them would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  // SDL falls back to drivers that show nothing; only take them when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strcmp(asked, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("no display found");
  }
#ifdef __EMSCRIPTEN__
  // A WebGL 2 canvas: OpenGL ES 3.0.
  constexpr int kMinor = 0, kProfile = SDL_GL_CONTEXT_PROFILE_ES;
  const char* kContext = "WebGL 2 context: ";
#else
  constexpr int kMinor = 3, kProfile = SDL_GL_CONTEXT_PROFILE_CORE;
  const char* kContext = "OpenGL 3.3 core context: ";
#endif
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kProfile);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    std::string why = kContext + std::string(SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->context_ = ctx;
#ifdef __EMSCRIPTEN__
  win->vsync_ = true;  // the page draws once per animation frame
#else
  win->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
#endif
  // The screen's refresh rate is a platform setting the game reads (target frame rate).
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w), &mode) == 0 && mode.refresh_rate > 0)
    Screen::state().refreshRate = mode.refresh_rate;
  return win;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return h;
}

void Window::SetSize(int width, int height) { SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height); }

bool Window::PollEvents(InputSystem& in) {
  auto* win = static_cast<SDL_Window*>(window_);
  int ww = 1, wh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  const float dw = static_cast<float>(width()), dh = static_cast<float>(height());
  // Window points (y down) to drawable pixels (y up).
  auto toScreen = [&](float x, float y, float* sx, float* sy) {
    *sx = x * dw / static_cast<float>(std::max(ww, 1));
    *sy = dh - y * dh / static_cast<float>(std::max(wh, 1));
  };
  bool open = true;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    float x = 0, y = 0;
    switch (ev.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), &x, &y);
        if (ev.type == SDL_MOUSEBUTTONDOWN)
          in.QueuePointerDown(x, y);
        else
          in.QueuePointerUp(x, y);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        toScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y), &x, &y);
        in.QueuePointerMove(x, y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        x = ev.tfinger.x * dw;
        y = dh - ev.tfinger.y * dh;
        auto id = static_cast<int64_t>(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN && finger_ < 0) {
          finger_ = id;
          in.QueuePointerDown(x, y);
        } else if (id == finger_ && ev.type == SDL_FINGERMOTION) {
          in.QueuePointerMove(x, y);
        } else if (id == finger_ && ev.type == SDL_FINGERUP) {
          finger_ = -1;
          in.QueuePointerUp(x, y);
        }
        break;
      }
      case SDL_KEYDOWN:
        if (!ev.key.repeat) in.QueueKeyDown(KeyName(ev.key.keysym.sym));
        break;
      case SDL_KEYUP:
        in.QueueKeyUp(KeyName(ev.key.keysym.sym));
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.Reset();
        // A desktop screen is the window: report its new size (the safe area is the whole of it).
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !Screen::isMobilePlatform())
          Screen::SetSize(width(), height());
        break;
      default:
        break;
    }
  }
  return open;
}

void Window::Resize(int w, int h) { SDL_SetWindowSize(static_cast<SDL_Window*>(window_), w, h); }

void Window::Present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

std::vector<uint8_t> Window::ReadPixels() const {
  const int w = width(), h = height();
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = px.data() + static_cast<size_t>(y) * row;
    uint8_t* b = px.data() + static_cast<size_t>(h - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return px;
}

}  // namespace eng
