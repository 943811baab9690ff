/*
 * Owns an SDL window with its OpenGL context, feeds its events to the input system and shows the
 * finished frame. When the aspect limits leave bars, the game draws into an offscreen framebuffer
 * of the view's size, and Present copies that into the middle of the window; otherwise it draws to
 * the window directly. The view is computed anew from the drawable size on each query, so a resize
 * needs no bookkeeping. Pointer positions are shifted by the same view, which keeps input and
 * picture aligned.
 */
#include "engine/platform/Window.hpp"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>

#include "engine/input/Input.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/platform/ReadPixels.hpp"
#include "engine/runtime/Screen.hpp"

namespace eng {

namespace {
// The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
// non-ASCII key names can be.
std::string KeyName(SDL_Keycode k) {
  std::string n = SDL_GetKeyName(k);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return n;
}
}  // namespace

// Each failure after SDL has started undoes the steps before it, so a null result leaves no window
// and no extra count on the video subsystem.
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
  // SDL counts these calls, so each success needs one SDL_QuitSubSystem: on the failure paths
  // below or in the destructor.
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
  // These must be set before the window is created, since SDL uses them to choose its pixel format
  // and context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kProfile);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    // Copied before the clean-up, whose own SDL calls could replace the message.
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
  // From here the destructor does the clean-up, so no later path may free these by hand.
  std::unique_ptr<Window> win(new Window());
  win->window_ = w;
  win->context_ = ctx;
#ifdef __EMSCRIPTEN__
  win->vsync_ = true;  // the page draws once per animation frame
#else
  // Zero means that the driver accepted the interval; vsync_ stays false when it refused.
  win->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
#endif
  // The screen's refresh rate is a platform setting the game reads (target frame rate).
  SDL_DisplayMode mode;
  // SDL gives a rate of 0 when it does not know it; the previous value is then kept.
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w), &mode) == 0 && mode.refresh_rate > 0)
    Screen::state().refreshRate = mode.refresh_rate;
  return win;
}

// The order matters: the GL objects need the context to be deleted, and the context goes before
// its window.
Window::~Window() {
  if (fbo_) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
  }
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::drawableSize(int* w, int* h) const {
#ifdef __EMSCRIPTEN__
  // The page sizes the drawing buffer itself (app/web draws at a scale of its
  // own); SDL would report the CSS size times the device ratio.
  emscripten_get_canvas_element_size("#canvas", w, h);
#else
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), w, h);
#endif
}

void Window::setAspectRange(float minAspect, float maxAspect) {
  minAspect_ = minAspect;
  maxAspect_ = maxAspect;
}

// Cuts the width of a drawable that is too wide or the height of one that is too tall, then
// centres the rest. With a maximum of 16:9, 2000 x 1000 becomes 1778 x 1000 at x = 111; with a
// minimum of 0.5, 500 x 2000 becomes 500 x 1000 at y = 500. A limit of 0 or less is no limit.
Window::Viewport Window::FitView(int dw, int dh, float minAspect, float maxAspect) {
  // At least one pixel each way, so that an empty drawable cannot cause a division by zero.
  Viewport v{0, 0, std::max(dw, 1), std::max(dh, 1)};
  const float a = static_cast<float>(v.w) / static_cast<float>(v.h);
  if (maxAspect > 0 && a > maxAspect) {
    v.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.h) * maxAspect)));
  } else if (minAspect > 0 && a < minAspect) {
    v.h = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.w) / minAspect)));
  }
  // An odd remainder puts its extra pixel on the right or top bar.
  v.x = (std::max(dw, 1) - v.w) / 2;
  v.y = (std::max(dh, 1) - v.h) / 2;
  return v;
}

Window::Viewport Window::viewport() const {
  int dw = 0, dh = 0;
  drawableSize(&dw, &dh);
  return FitView(dw, dh, minAspect_, maxAspect_);
}

bool Window::letterboxed() const {
  int dw = 0, dh = 0;
  drawableSize(&dw, &dh);
  Viewport v = viewport();
  return v.w != dw || v.h != dh;
}

int Window::width() const { return viewport().w; }
int Window::height() const { return viewport().h; }

// Gives 0, the window itself, when there are no bars. Otherwise the offscreen buffer is made on
// first use and again when the view's size changes, so the GL context must be current. Making it
// leaves framebuffer 0 bound, and the caller has to bind the returned one.
unsigned Window::framebuffer() const {
  if (!letterboxed()) return 0;
  Viewport v = viewport();
  if (fbo_ && (fboW_ != v.w || fboH_ != v.h)) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
    // Zeroed so that the block below builds new ones.
    fbo_ = color_ = depth_ = 0;
  }
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, v.w, v.h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, v.w, v.h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fboW_ = v.w;
    fboH_ = v.h;
  }
  return fbo_;
}

void Window::SetSize(int width, int height) { SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height); }

// Gives an SDL finger a small index that stays the same while it is down; -1 marks a free place.
// Fingers 7 and 9 get 0 and 1; when 7 lifts, the next finger takes 0 and 9 keeps 1.
int Window::fingerIndex(int64_t sdlId, bool claim) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == sdlId) return static_cast<int>(i);
  // A finger not seen going down, such as one still held after the focus was lost, gets no index
  // and its events are dropped.
  if (!claim) return -1;
  auto free = std::find(fingers_.begin(), fingers_.end(), int64_t{-1});
  // insert may move the storage, so its returned iterator replaces the old one.
  if (free == fingers_.end()) free = fingers_.insert(free, -1);
  *free = sdlId;
  return static_cast<int>(free - fingers_.begin());
}

// Empties SDL's queue even after a quit request and returns false if there was one.
bool Window::PollEvents(InputSystem& in) {
  auto* win = static_cast<SDL_Window*>(window_);
  int ww = 1, wh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  int idw = 1, idh = 1;
  drawableSize(&idw, &idh);
  const float dw = static_cast<float>(idw), dh = static_cast<float>(idh);
  // Mouse events come in window points, the view in drawable pixels. With a window of 800 x 600
  // points, a drawable of 1600 x 1200 and no bars, a click at (100, 50) lands at (200, 1100).
  // Positions over the bars fall outside the view, below 0 or past its size.
  const Viewport v = viewport();
  const float vx = static_cast<float>(v.x), vy = static_cast<float>(v.y);
  // Window points (y down) to pixels of the game's view (y up).
  auto toScreen = [&](float x, float y, float* sx, float* sy) {
    *sx = x * dw / static_cast<float>(std::max(ww, 1)) - vx;
    *sy = dh - y * dh / static_cast<float>(std::max(wh, 1)) - vy;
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
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), &x, &y);
        // The right button is 1 and the middle one 2; the left goes through the pointer calls
        // below, and other buttons are ignored.
        if (ev.button.button == SDL_BUTTON_RIGHT || ev.button.button == SDL_BUTTON_MIDDLE) {
          in.QueueMouseButton(ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2, ev.type == SDL_MOUSEBUTTONDOWN, x, y);
          break;
        }
        if (ev.button.button != SDL_BUTTON_LEFT) break;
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
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With natural scrolling SDL reports the values negated; undone, so y up is always away from the player.
        const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        in.QueueScroll(flip * static_cast<float>(ev.wheel.x), flip * static_cast<float>(ev.wheel.y));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives finger positions as shares of the window from 0 to 1, so they scale by the
        // drawable size without passing through window points.
        x = ev.tfinger.x * dw - vx;
        y = dh - ev.tfinger.y * dh - vy;
        // Every finger goes to the input system, which makes the first one
        // down the primary pointer.
        const int id = fingerIndex(static_cast<int64_t>(ev.tfinger.fingerId), ev.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (ev.type == SDL_FINGERDOWN) {
          in.QueueTouch(id, TouchPhase::Began, x, y);
        } else if (ev.type == SDL_FINGERMOTION) {
          in.QueueTouch(id, TouchPhase::Moved, x, y);
        } else {
          in.QueueTouch(id, TouchPhase::Ended, x, y);
          // Freed only on lifting, so the finger's earlier events all carried the same index.
          fingers_[static_cast<size_t>(id)] = -1;
        }
        break;
      }
      case SDL_KEYDOWN:
        // Repeats of a held key are left out: one press queues one key down.
        if (!ev.key.repeat) {
          const Uint16 mod = ev.key.keysym.mod;
          in.QueueKeyDown(KeyName(ev.key.keysym.sym), ((mod & KMOD_CTRL) ? kModCtrl : 0) |
                                                          ((mod & KMOD_ALT) ? kModAlt : 0) |
                                                          ((mod & KMOD_SHIFT) ? kModShift : 0));
        }
        break;
      case SDL_KEYUP:
        in.QueueKeyUp(KeyName(ev.key.keysym.sym));
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Releases made while another window has the focus may never arrive here, so held input
          // is dropped at once and the finger places are forgotten with it.
          in.Reset();
          fingers_.clear();
          focused_ = false;
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          focused_ = true;
        }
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

void Window::ToggleFullscreen() {
  auto* w = static_cast<SDL_Window*>(window_);
  // The desktop flag contains the plain fullscreen bit, so this is true for either kind.
  bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

void Window::Resize(int w, int h) { SDL_SetWindowSize(static_cast<SDL_Window*>(window_), w, h); }

void Window::Present() {
  // Both are tested because fbo_ outlives the bars: after a resize to a fitting shape it still
  // exists, but the game has drawn to the window.
  if (fbo_ && letterboxed()) {
    // The bars are black; the view is copied pixel for pixel into the middle.
    Viewport v = viewport();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A scissor left on by the game would limit both the clear and the copy. It stays off
    // afterwards, so later drawing must switch it on itself.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Source and target have the same size, so nothing is scaled; v.x and v.y only move the
    // picture past the bars.
    glBlitFramebuffer(0, 0, v.w, v.h, v.x, v.y, v.x + v.w, v.y + v.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

std::vector<uint8_t> Window::ReadPixels() const {
  // A letterboxed window draws into its own framebuffer first.
  return ReadPixelsTopDown(fbo_ && letterboxed() ? fbo_ : 0, width(), height());
}

}  // namespace eng
