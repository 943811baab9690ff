// The browser entry point. A page cannot block: the game runs one engine Tick
// per animation frame (emscripten_set_main_loop_arg), over state owned on the
// heap, since main() returns while the game goes on. The page (shell.js)
// sizes the canvas, reports the safe area, pauses when hidden, starts audio
// on the first touch and keeps the save folder in IndexedDB; it calls main()
// once the player has picked a scene on its start screen (argv[1]).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/host/GameHost.hpp"
#include "engine/input/Input.hpp"
#include "engine/inspector/Inspector.hpp"
#include "engine/platform/RenderScale.hpp"
#include "engine/platform/Window.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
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

EM_JS(void, cg_frame_done, (double frame, double gameTime, double scale), {
  if (Module.cgOnFrame) Module.cgOnFrame(frame, gameTime, scale);
});

// The game cannot go on: the page shows its error screen. `kind` is "webgl"
// (no WebGL 2 context) or "stopped".
EM_JS(void, cg_report_failure, (const char* kind, const char* what), {
  if (Module.cgFailed) Module.cgFailed(UTF8ToString(kind), UTF8ToString(what));
});

// The page's ?scale= (0: adapt to the frame rate).
EM_JS(double, cg_pinned_scale, (), { return Module.cgPinnedScale ? Module.cgPinnedScale() : 0; });

// The page's ?inspector=1: the corner button on a phone, else the inspector open from the first frame.
EM_JS(int, cg_inspector_open, (), { return Module.cgInspectorOpen ? Module.cgInspectorOpen() : 0; });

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
  eng::RenderScale scale;  // drawn pixels per CSS pixel
  int bufferWidth = 0, bufferHeight = 0;  // the drawing buffer as last set
  double last = -1;  // ms of the previous frame; -1 after a pause
  double frame = 0;
  bool paused = false;
};

WebGame* g_game = nullptr;

// The cameras' share of the device pixels (the engine may not exist yet on the first call).
void ApplyWorldScale(WebGame& g) {
  if (g.engine) g.engine->System<eng::RenderSystem>().SetWorldScale(static_cast<float>(g.scale.scale() / g.viewport.ratio));
}

// Keeps the drawing buffer at the device's pixels (the canvas's CSS size
// times the device ratio) and the world's share of it at the scale in use:
// the renderer draws the cameras that much smaller and upscales them, while
// text and UI keep every device pixel. Feeds the screen size and safe area
// (device pixels, bottom-left origin) to the engine.
void ApplyScale(WebGame& g, bool announce) {
  const Viewport& v = g.viewport;
  const double k = g.scale.scale();
  const int w = std::max(1, static_cast<int>(std::lround(v.cssWidth * v.ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(v.cssHeight * v.ratio)));
  g.window->SetSize(static_cast<int>(std::lround(v.cssWidth)), static_cast<int>(std::lround(v.cssHeight)));
  // SDL rounds the ratio its own way; the drawing buffer is exactly the CSS size times the ratio.
  emscripten_set_canvas_element_size("#canvas", w, h);
  g.bufferWidth = w, g.bufferHeight = h;
  ApplyWorldScale(g);
  // The game's view is the window's (the whole canvas unless an aspect range letterboxes it).
  const int vw = g.window->width(), vh = g.window->height();
  eng::Screen::SetSize(vw, vh);
  auto px = [&](double css) { return static_cast<float>(std::round(css * v.ratio)); };
  const float top = px(v.insets[0]), right = px(v.insets[1]), bottom = px(v.insets[2]), left = px(v.insets[3]);
  const float sw = std::max(0.0f, static_cast<float>(vw) - left - right);
  const float sh = std::max(0.0f, static_cast<float>(vh) - top - bottom);
  eng::Screen::state().safeArea =
      eng::Rect(std::min(left, static_cast<float>(vw)), std::min(bottom, static_cast<float>(vh)), sw, sh);
  // Pixels per inch: UI sized in inches keeps its size on the glass.
  eng::Screen::state().dpi = static_cast<float>(96.0 * v.ratio);
  eng::Screen::state().mobile = v.touch;  // a phone or tablet: the page is used with fingers
  // A new scale alone is the page's to report (beside the frame rate).
  if (!announce) return;
  char line[200];
  const eng::Rect s = eng::Screen::safeArea();
  std::snprintf(line, sizeof line, "Web: screen %dx%d at %.3gx, drawn at %.3gx (%ldx%ld%s), %s, safe area x=%g y=%g w=%g h=%g%s",
                w, h, v.ratio, k, std::lround(v.cssWidth * k), std::lround(v.cssHeight * k),
                g.scale.pinned() ? ", pinned" : "", h >= w ? "portrait" : "landscape", s.x, s.y, s.width, s.height,
                v.touch ? ", touch" : "");
  eng::Log::Info(line);
}

void ApplyViewport(WebGame& g, const Viewport& v) {
  g.viewport = v;
  g.scale.SetScreen(v.cssWidth, v.cssHeight, v.ratio);
  ApplyScale(g, true);
}

void Frame(void* arg) {
  auto& g = *static_cast<WebGame*>(arg);
  if (Viewport v = Measure(); !(v == g.viewport)) ApplyViewport(g, v);
  // SDL sets the canvas to the CSS size times its own rounding of the device
  // ratio on the page's resize events; the exact size wins back.
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size("#canvas", &cw, &ch);
  if (cw != g.bufferWidth || ch != g.bufferHeight) ApplyScale(g, false);
  const double now = emscripten_get_now();
  // A long gap (a pause, a stalled tab) counts as one short frame, as natively.
  const double dt = g.last < 0 ? 1.0 / 60 : std::clamp((now - g.last) / 1000.0, 0.0, 0.1);
  auto& in = g.engine->System<eng::InputSystem>();
  // Frames that run long lower the drawing resolution; frames with room raise
  // it, but not under a finger: a drag's pixels would change scale mid-way.
  const bool held = in.touchCount() > 0 || eng::Input::GetMouseButton(0);
  // A new scale changes only the world's target: the canvas keeps its size.
  if (g.last >= 0 && !held && g.scale.Frame(now - g.last)) ApplyWorldScale(g);
  g.last = now;
  g.window->PollEvents(in);
  g.engine->Tick(static_cast<float>(dt));
  // The inspector's save-and-reload, between frames as natively.
  if (g.engine->System<eng::inspector::InspectorSystem>().TakeReloadRequest())
    g.engine->LoadSceneFileNow(g.engine->activeScene().path(), g.engine->activeScene().buildIndex());
  g.window->Present();
  cg_frame_done(++g.frame, g.engine->time().time, g.scale.scale());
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
  char buf[64];
  const double k = g_game->viewport.ratio;  // screen points are device pixels at every drawing scale
  std::snprintf(buf, sizeof buf, "%.2f %.2f", p->x / k, (eng::Screen::height() - p->y) / k);
  out = buf;
  return out.c_str();
}

// "x y z": the world position of the active scene object `name`; "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* cg_world_position(const char* name) {
  static std::string out;
  out.clear();
  if (!g_game || !name) return out.c_str();
  eng::SceneObject* o = g_game->engine->Find(name);
  if (!o) return out.c_str();
  const eng::Vector3 p = o->transform().position();
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f", p.x, p.y, p.z);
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

// argv[1]: the scene to start with, as `colorgame --scene` takes it (the
// page's start screen or its ?scene=); none: the game's own first scene.
int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "";
  eng::EngineConfig boot;
  boot.assetsRoot = "/assets";
  if (!eng::GameHost::LoadProject(boot)) {
    eng::Log::Error("Web: cannot read " + boot.assetsRoot + "/project.json");
    cg_report_failure("stopped", "The game's data could not be read.");
    return 1;
  }
  auto game = std::make_unique<WebGame>();
  game->scale.Pin(cg_pinned_scale());
  const Viewport v = Measure();
  std::string why;
  game->window = eng::Window::Create(static_cast<int>(v.cssWidth), static_cast<int>(v.cssHeight), "colorgame", &why);
  if (!game->window) {
    eng::Log::Error("Web: cannot start WebGL 2 (" + why + ")");
    cg_report_failure("webgl", why.c_str());
    return 3;
  }
  boot.output = game->window.get();
  boot.screen = [g = game.get(), v] { ApplyViewport(*g, v); };
  // Opened now, so sound is ready when the first touch lets the page start it (shell.js).
  boot.sound = eng::EngineConfig::Sound::OpenNow;
  if (!scene.empty()) {
    boot.loadFirstScene = [scene](eng::Engine& e) {
      std::ostringstream why;
      eng::SceneLoadResult r = colorgame::LoadSceneNamed(e, scene, why);
      if (!why.str().empty()) eng::Log::Error("Web: " + why.str());
      return r;
    };
  }
  eng::KeepSceneDocuments(true);  // before the first scene: the inspector saves from them
  game->host = std::make_unique<eng::GameHost>(std::move(boot));
  game->engine = &game->host->engine();
  ApplyWorldScale(*game);
  if (!game->host->Start()) {
    eng::Log::Error("Web: the first scene could not be loaded (see the log)");
    cg_report_failure("stopped", "The first scene could not be loaded.");
    return 1;
  }
  // ?inspector=1: on a phone the corner button (a tap opens the overlay), elsewhere the overlay open from the start; F1 always.
  auto& inspector = game->engine->System<eng::inspector::InspectorSystem>();
  const bool asked = cg_inspector_open() != 0;
  if (eng::Screen::isMobilePlatform())
    inspector.ShowCornerButton(asked);
  else
    inspector.SetOpen(asked);
  g_game = game.release();  // lives as long as the page
  emscripten_set_main_loop_arg(Frame, g_game, 0, 0);
  return 0;
}
