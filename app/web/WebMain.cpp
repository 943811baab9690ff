// The browser entry point. A page cannot block: the game runs one engine Tick
// per animation frame (emscripten_set_main_loop_arg), over state owned on the
// heap, since main() returns while the game goes on. The page (shell.js)
// sizes the canvas, reports the safe area, pauses when hidden, starts audio
// on the first touch and keeps the save folder in IndexedDB.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/host/GameHost.hpp"
#include "engine/input/Input.hpp"
#include "engine/inspector/Inspector.hpp"
#include "engine/platform/Window.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/storage/Preferences.hpp"

namespace {

// The canvas's CSS size, the device pixel ratio, the safe-area insets (CSS
// pixels: top, right, bottom, left) and whether the main pointer is a finger,
// measured by the page.
struct Viewport {
  double cssWidth = 0, cssHeight = 0, ratio = 1;
  double insets[4] = {0, 0, 0, 0};
  bool touch = false;
  bool operator==(const Viewport& o) const {
    return cssWidth == o.cssWidth && cssHeight == o.cssHeight && ratio == o.ratio && insets[0] == o.insets[0] &&
           insets[1] == o.insets[1] && insets[2] == o.insets[2] && insets[3] == o.insets[3] && touch == o.touch;
  }
};

EM_JS(void, cg_measure_viewport, (double* out), {
  var v = Module.cgViewport ? Module.cgViewport() : [innerWidth, innerHeight, devicePixelRatio || 1, 0, 0, 0, 0, 0];
  for (var i = 0; i < 8; ++i) HEAPF64[(out >> 3) + i] = v[i];
});

EM_JS(void, cg_frame_done, (double frame, double gameTime), {
  if (Module.cgOnFrame) Module.cgOnFrame(frame, gameTime);
});

Viewport Measure() {
  double v[8];
  cg_measure_viewport(v);
  Viewport out;
  out.cssWidth = std::max(1.0, v[0]);
  out.cssHeight = std::max(1.0, v[1]);
  out.ratio = v[2] > 0 ? v[2] : 1;
  for (int i = 0; i < 4; ++i) out.insets[i] = std::max(0.0, v[3 + i]);
  out.touch = v[7] != 0;
  return out;
}

struct WebGame {
  // The window outlives the engine: the engine frees GPU resources when it ends.
  std::unique_ptr<eng::Window> window;
  std::unique_ptr<eng::GameHost> host;
  eng::Engine* engine = nullptr;  // the host's
  Viewport viewport;
  double last = -1;  // ms of the previous frame; -1 after a pause
  double frame = 0;
  bool paused = false;
};

WebGame* g_game = nullptr;

// Keeps the drawing buffer at the canvas's size in device pixels and feeds
// the screen size and safe area (pixels, bottom-left origin) to the engine.
void ApplyViewport(WebGame& g, const Viewport& v) {
  g.viewport = v;
  const int w = std::max(1, static_cast<int>(std::lround(v.cssWidth * v.ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(v.cssHeight * v.ratio)));
  g.window->SetSize(static_cast<int>(std::lround(v.cssWidth)), static_cast<int>(std::lround(v.cssHeight)));
  // SDL rounds the ratio its own way; the drawing buffer is exactly the CSS size in device pixels.
  emscripten_set_canvas_element_size("#canvas", w, h);
  // The game's view is the window's (the whole canvas unless an aspect range letterboxes it).
  const int vw = g.window->width(), vh = g.window->height();
  eng::Screen::SetSize(vw, vh);
  auto px = [&](double css) { return static_cast<float>(std::round(css * v.ratio)); };
  const float top = px(v.insets[0]), right = px(v.insets[1]), bottom = px(v.insets[2]), left = px(v.insets[3]);
  const float sw = std::max(0.0f, static_cast<float>(vw) - left - right);
  const float sh = std::max(0.0f, static_cast<float>(vh) - top - bottom);
  eng::Screen::state().safeArea =
      eng::Rect(std::min(left, static_cast<float>(vw)), std::min(bottom, static_cast<float>(vh)), sw, sh);
  eng::Screen::state().dpi = static_cast<float>(96.0 * v.ratio);
  eng::Screen::state().mobile = v.touch;  // a phone or tablet: the page is used with fingers
  char line[160];
  const eng::Rect s = eng::Screen::safeArea();
  std::snprintf(line, sizeof line, "Web: screen %dx%d at %.3gx, %s, safe area x=%g y=%g w=%g h=%g%s", w, h, v.ratio,
                h >= w ? "portrait" : "landscape", s.x, s.y, s.width, s.height, v.touch ? ", touch" : "");
  eng::Log::Info(line);
}

void Frame(void* arg) {
  auto& g = *static_cast<WebGame*>(arg);
  if (Viewport v = Measure(); !(v == g.viewport)) ApplyViewport(g, v);
  const double now = emscripten_get_now();
  // A long gap (a pause, a stalled tab) counts as one short frame, as natively.
  const double dt = g.last < 0 ? 1.0 / 60 : std::clamp((now - g.last) / 1000.0, 0.0, 0.1);
  g.last = now;
  auto& in = g.engine->System<eng::InputSystem>();
  g.window->PollEvents(in);
  g.engine->Tick(static_cast<float>(dt));
  // The inspector's save-and-reload, between frames as natively.
  if (g.engine->System<eng::inspector::InspectorSystem>().TakeReloadRequest())
    g.engine->LoadSceneFileNow(g.engine->activeScene().path(), g.engine->activeScene().buildIndex());
  g.window->Present();
  cg_frame_done(++g.frame, g.engine->time().time);
}

}  // namespace

extern "C" {

// The page went hidden or visible again: no frames and no sound meanwhile.
// A hidden page may be closed without notice, so unsaved preferences are
// written now (a native game saves them at exit, which a page never reaches).
EMSCRIPTEN_KEEPALIVE void cg_set_hidden(int hidden) {
  if (!g_game || g_game->paused == (hidden != 0)) return;
  g_game->paused = hidden != 0;
  if (g_game->paused) {
    emscripten_pause_main_loop();
    if (eng::Preferences::Store().HasUnsavedChanges()) (void)eng::Preferences::Save();
    eng::Log::Info("Web: paused (page hidden)");
  } else {
    g_game->last = -1;
    emscripten_resume_main_loop();
    eng::Log::Info("Web: resumed");
  }
}

// Automation for the browser test and the developer console (Module.ccall).

// "x y": the page point (CSS pixels from the top left) over the active scene
// object `name`, as a finger would touch it; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* cg_screen_point(const char* name) {
  static std::string out;
  out.clear();
  if (!g_game || !name) return out.c_str();
  auto p = colorgame::ScreenPointOf(*g_game->engine, name);
  if (!p) return out.c_str();
  const Viewport& v = g_game->viewport;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f", p->x / v.ratio, (eng::Screen::height() - p->y) / v.ratio);
  out = buf;
  return out.c_str();
}

EMSCRIPTEN_KEEPALIVE int cg_prefs_get_int(const char* key, int def) { return eng::Preferences::GetInt(key, def); }

// Sets and saves at once; 1 when the save succeeded.
EMSCRIPTEN_KEEPALIVE int cg_prefs_set_int(const char* key, int value) {
  eng::Preferences::SetInt(key, value);
  return eng::Preferences::Save() ? 1 : 0;
}

}  // extern "C"

int main() {
  eng::EngineConfig boot;
  boot.assetsRoot = "/assets";
  if (!eng::GameHost::LoadProject(boot)) {
    eng::Log::Error("Web: cannot read " + boot.assetsRoot + "/project.json");
    return 1;
  }
  auto game = std::make_unique<WebGame>();
  const Viewport v = Measure();
  std::string why;
  game->window = eng::Window::Create(static_cast<int>(v.cssWidth), static_cast<int>(v.cssHeight), "colorgame", &why);
  if (!game->window) {
    eng::Log::Error("Web: cannot start WebGL 2 (" + why + ")");
    return 3;
  }
  boot.output = game->window.get();
  boot.screen = [g = game.get(), v] { ApplyViewport(*g, v); };
  // Opened now, so sound is ready when the first touch lets the page start it (shell.js).
  boot.sound = eng::EngineConfig::Sound::OpenNow;
  eng::KeepSceneDocuments(true);  // before the first scene: the inspector saves from them
  game->host = std::make_unique<eng::GameHost>(std::move(boot));
  game->engine = &game->host->engine();
  if (!game->host->Start()) {
    eng::Log::Error("Web: the first scene could not be loaded (see the log)");
    return 1;
  }
  // The inspector: F1, or its corner button on a phone.
  game->engine->System<eng::inspector::InspectorSystem>();
  g_game = game.release();  // lives as long as the page
  emscripten_set_main_loop_arg(Frame, g_game, 0, 0);
  return 0;
}
