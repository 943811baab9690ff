#include "app/runner/GameRunner.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/runner/InputScript.hpp"
#include "app/runner/Options.hpp"
#include "app/runner/Session.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DeviceProfile.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/platform/Window.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/BakedTexture.hpp"
#include "engine/render/Camera.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/render/TexturePreload.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

#ifndef COLORGAME_ASSETS_DIR
#define COLORGAME_ASSETS_DIR "assets"
#endif

namespace colorgame {

namespace {

// Every log line to a file, stamped with the game time of the current engine.
class LogFile {
 public:
  bool Open(const std::string& path) {
    out_.open(path, std::ios::trunc);
    if (!out_) return false;
    id_ = eng::Log::AddSink([this](eng::LogLevel level, std::string_view msg) {
      eng::Engine* e = eng::Engine::CurrentOrNull();
      double t = e ? e->time().time : 0;
      out_ << "[t=" << std::fixed << std::setprecision(3) << t << "] " << eng::LogLevelName(level) << " " << msg
           << "\n";
      out_.flush();
    });
    return true;
  }
  ~LogFile() {
    if (id_ >= 0) eng::Log::RemoveSink(id_);
  }

 private:
  std::ofstream out_;
  int id_ = -1;
};

// Sets the guided-play switch on the scene's camera controllers before their first frame.
void SetAutoPlay(eng::Engine& e, eng::Scene& scene) {
  const eng::TypeInfo* cs = eng::TypeInfo::Find("CameraScript");
  if (!cs) {
    eng::Log::Warning("--auto: this build has no CameraScript");
    return;
  }
  const eng::FieldBase* f = cs->findField("isAuto");
  int n = 0;
  e.visitObjectsOf(scene, true, [&](eng::SceneObject& o) {
    for (auto& c : o.components())
      if (c->type().isA(*cs) && f) {
        eng::ReadContext ctx;
        f->read(c.get(), eng::Json(true), ctx);
        ++n;
      }
    return true;
  });
  // A start-up scene only hands over; the scene it loads gets the switch.
  // Its loader has already moved itself to the persistent scene.
  const eng::TypeInfo* loader = eng::TypeInfo::Find("SceneLoader");
  bool handsOver = false;
  e.visitObjects(true, [&](eng::SceneObject& o) {
    for (auto& c : o.components())
      if (loader && c->type().isA(*loader)) handsOver = true;
    return !handsOver;
  });
  if (n == 0 && !handsOver) eng::Log::Warning("--auto: the scene '" + scene.name() + "' has no CameraScript");
}

// A scene without a camera draws nothing of itself; say so once it loads.
void WarnWithoutCamera(eng::Engine& e, eng::Scene& scene) {
  bool camera = false;
  e.visitObjectsOf(scene, true, [&](eng::SceneObject& o) {
    camera = o.GetComponent<eng::Camera>() != nullptr;
    return !camera;
  });
  if (!camera) eng::Log::Warning("Scene '" + scene.name() + "' has no camera: nothing of it is drawn");
}

// Scene loads that fail after the start (the start-up scene's hand-over, a
// restart), with the loader's error.
class LoadWatch {
 public:
  LoadWatch() {
    id_ = eng::Log::AddSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) lastError_ = std::string(msg);
    });
  }
  ~LoadWatch() { eng::Log::RemoveSink(id_); }
  // Wraps the engine's scene-file loader (texture preloading included).
  void Install(eng::Engine& e) {
    eng::InstallTexturePreload(e);
    e.setSceneFileLoader([this, inner = e.sceneFileLoader()](eng::Engine& en, const std::string& path,
                                                             eng::Scene& into) {
      bool ok = inner(en, path, into);
      if (!ok) failed_ = true;
      return ok;
    });
  }
  // The failure since the last call, if any.
  std::optional<std::string> TakeFailure() {
    if (!failed_) return std::nullopt;
    failed_ = false;
    return lastError_.empty() ? std::string("the scene file could not be read") : lastError_;
  }

 private:
  int id_ = -1;
  bool failed_ = false;
  std::string lastError_;
};

// Pause (P, or the window losing focus): scaled time stops, audio holds.
class Pause {
 public:
  explicit Pause(eng::Engine& e) : e_(e) {}
  bool on() const { return on_; }
  void Set(bool on, const char* why) {
    if (on == on_) return;
    on_ = on;
    if (on) {
      scale_ = eng::Time::timeScale();
      eng::Time::setTimeScale(0);
    } else {
      eng::Time::setTimeScale(scale_);
    }
    e_.System<eng::AudioSystem>().backend().SetPaused(on);
    eng::Log::Info(on ? std::string("Paused (") + why + "): time scale 0, audio paused" : std::string("Resumed"));
  }

 private:
  eng::Engine& e_;
  bool on_ = false;
  float scale_ = 1;
};

// One shown frame: played, or (preview) drawn with its guides and not played.
void Step(eng::Engine& e, const Options& o, float dt) {
  if (o.preview)
    e.PreviewFrame();
  else
    e.Tick(dt);
}

bool IsIndex(const std::string& s) {
  return !s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool LoadFirstScene(eng::Engine& e, const Options& o, std::ostream& err) {
  if (o.scene.empty()) return e.LoadSceneNow(0);
  if (IsIndex(o.scene)) return e.LoadSceneNow(std::stoi(o.scene));
  std::string path = o.scene;
  // A path under the assets folder, or one that names a file there.
  std::string root = e.assets().root();
  if (path.rfind(root + "/", 0) == 0) path = path.substr(root.size() + 1);
  // A plain name (letters, digits, '-', '_') names scenes/NAME.scene.json.
  const bool plainName = std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
  if (plainName && !e.assets().exists(path)) path = "scenes/" + path + ".scene.json";
  if (!e.assets().exists(path)) {
    err << "colorgame: --scene '" << o.scene << "': no such scene file under " << root
        << (plainName ? " (nor " + path + ")" : std::string()) << "\n";
    return false;
  }
  int index = -1;
  for (size_t i = 0; i < e.buildList().size(); ++i)
    if (e.buildList()[i] == path) index = static_cast<int>(i);
  return e.LoadSceneFileNow(path, index);
}

class Player {
 public:
  Player(eng::Engine& e, const Options& o, InputScript script, std::function<std::vector<uint8_t>()> read, int w,
         int h, std::function<void(int, int)> resize = {})
      : e_(e), o_(o), script_(std::move(script)), read_(std::move(read)), resize_(std::move(resize)), w_(w), h_(h) {}

  // Queues the events due by `now` (seconds of play); false on a script error.
  bool FeedInput(double now) {
    auto& in = e_.System<eng::InputSystem>();
    while (next_ < script_.events.size() && script_.events[next_].time <= now + 1e-9) {
      const InputEvent& ev = script_.events[next_++];
      if (ev.kind == InputEvent::Kind::Key) {
        in.QueueKeyPress(ev.key);
        continue;
      }
      if (ev.kind == InputEvent::Kind::KeyDown || ev.kind == InputEvent::Kind::KeyUp) {
        if (ev.kind == InputEvent::Kind::KeyDown)
          in.QueueKeyDown(ev.key);
        else
          in.QueueKeyUp(ev.key);
        continue;
      }
      if (ev.kind == InputEvent::Kind::Orient) {
        // The device turns: the screen reports the new size at once, the output follows.
        eng::Device::SetOrientation(*eng::ParseOrientation(ev.key));
        if (resize_) resize_(eng::Screen::width(), eng::Screen::height());
        continue;
      }
      if (ev.kind == InputEvent::Kind::SafeArea) {
        eng::Device::SetSafeArea(eng::Rect(ev.x, ev.y, ev.w, ev.h));
        continue;
      }
      float x = ev.x, y = static_cast<float>(eng::Screen::height()) - ev.y;
      if (!ev.target.empty()) {
        auto p = ScreenPointOf(e_, ev.target);
        if (!p) {
          eng::Log::Error("Input script line " + std::to_string(ev.line) + ": no active object named '" + ev.target +
                          "' (or no main camera) at t=" + std::to_string(now));
          return false;
        }
        x = p->x, y = p->y;
      }
      using P = eng::TouchPhase;
      const int id = ev.finger;  // finger 0 of a script is the first finger
      switch (ev.kind) {
        case InputEvent::Kind::Down: id >= 0 ? in.QueueTouch(id, P::Began, x, y) : in.QueuePointerDown(x, y); break;
        case InputEvent::Kind::Move: id >= 0 ? in.QueueTouch(id, P::Moved, x, y) : in.QueuePointerMove(x, y); break;
        case InputEvent::Kind::Up: id >= 0 ? in.QueueTouch(id, P::Ended, x, y) : in.QueuePointerUp(x, y); break;
        default: id >= 0 ? in.QueueTouchTap(id, x, y) : in.QueuePointerTap(x, y); break;
      }
    }
    return true;
  }

  // Saves the screenshots due after a frame that ended at `now`.
  bool Shots(double now, uint64_t frame) {
    bool ok = true;
    for (size_t i = 0; i < o_.screenshots.size(); ++i) {
      if (taken_.size() < o_.screenshots.size()) taken_.resize(o_.screenshots.size(), false);
      if (taken_[i] || o_.screenshots[i].seconds > now + 1e-9) continue;
      taken_[i] = true;
      ok &= Save(o_.screenshots[i].path);
    }
    if (o_.everyFrames > 0 && frame % static_cast<uint64_t>(o_.everyFrames) == 0) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame_%06llu.png", static_cast<unsigned long long>(frame));
      std::error_code ec;
      std::filesystem::create_directories(o_.everyDir, ec);
      ok &= Save(o_.everyDir + name);
    }
    return ok;
  }

 private:
  bool Save(const std::string& path) {
    std::string why;
    auto px = read_();
    int w = w_ ? w_ : eng::Screen::width(), h = h_ ? h_ : eng::Screen::height();
    if (px.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
      w = eng::Screen::width(), h = eng::Screen::height();
    }
    if (!eng::WritePng(path, w, h, px, &why)) {
      eng::Log::Error("Screenshot " + path + ": " + why);
      return false;
    }
    eng::Log::Info("Screenshot saved: " + path);
    return true;
  }
  eng::Engine& e_;
  const Options& o_;
  InputScript script_;
  std::function<std::vector<uint8_t>()> read_;
  std::function<void(int, int)> resize_;
  int w_, h_;
  size_t next_ = 0;
  std::vector<bool> taken_;
};

}  // namespace

std::optional<eng::Vector2> ScreenPointOf(eng::Engine& e, const std::string& name) {
  eng::SceneObject* o = e.Find(name);
  if (!o) return std::nullopt;
  if (auto* rt = o->GetComponent<eng::RectTransform>(); rt && o->GetComponentInParent<eng::Canvas>()) {
    eng::Vector3 c[4];
    rt->GetWorldCorners(c);
    return eng::Vector2{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return std::nullopt;
  eng::Vector3 s = cam->WorldToScreenPoint(o->transform().position());
  return eng::Vector2{s.x, s.y};
}

int RunColorgame(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  int code = 0;
  auto parsed = ParseOptions(argc, argv, out, err, &code);
  if (!parsed) return code;
  Options o = *parsed;

  InputScript script;
  if (!o.inputFile.empty()) {
    std::string why;
    auto s = LoadInputScript(o.inputFile, &why);
    if (!s) {
      err << "colorgame: " << why << "\n";
      return 2;
    }
    script = std::move(*s);
  }
  std::optional<eng::DeviceProfile> device;
  if (!o.device.empty()) device = eng::ParseDeviceProfile(o.device);  // checked by ParseOptions
  // The screen is process-wide: a later run in the same process starts as a desktop again.
  struct DeviceReset {
    bool on;
    ~DeviceReset() {
      if (on) eng::Device::Clear();
    }
  } deviceReset{device.has_value()};
  for (const InputEvent& ev : script.events)
    if ((ev.kind == InputEvent::Kind::Orient || ev.kind == InputEvent::Kind::SafeArea) && !(device && device->mobile)) {
      err << "colorgame: " << o.inputFile << ":" << ev.line
          << ": 'orient' and 'safe-area' need a mobile device profile (--device phone-notch, for example)\n";
      return 2;
    }
  LogFile logFile;
  if (!o.logFile.empty() && !logFile.Open(o.logFile)) {
    err << "colorgame: cannot write the log file '" << o.logFile << "'\n";
    return 2;
  }
  std::string assets = o.assetsDir.empty() ? std::string(COLORGAME_ASSETS_DIR) : o.assetsDir;
  eng::AssetDatabase::SetDefaultRoot(assets);
#ifdef COLORGAME_BAKED_TEXTURES_DIR
  // Baked textures belong to the source tree's assets only.
  eng::SetBakedTextureFolder(COLORGAME_ASSETS_DIR, COLORGAME_BAKED_TEXTURES_DIR);
#endif
  if (!eng::Project::Current().Load(assets + "/project.json")) {
    err << "colorgame: cannot read " << assets << "/project.json (see the log above)\n";
    return 1;
  }

  // The output outlives the engine: the engine frees GPU resources when it ends.
  std::unique_ptr<eng::HeadlessContext> headless;
  std::unique_ptr<eng::Window> window;
  eng::RenderOutput* output = nullptr;
  std::string why;
  if (o.headless) {
    headless = eng::HeadlessContext::Create(o.width, o.height, &why);
    if (!headless) {
      err << "colorgame: cannot make a headless OpenGL context (" << why
          << "); it needs Mesa's EGL (packages libegl-mesa0 and libgl1-mesa-dri)\n";
      return 3;
    }
    output = headless.get();
  } else {
    window = eng::Window::Create(o.width, o.height, "colorgame", &why);
    if (!window) {
      err << "colorgame: cannot open a window (" << why
          << "); to play without a display, from the repository's root: build/default/app/colorgame --headless --seconds 27 --input examples/taps.txt --screenshot 25.9:closed.png\n";
      return 3;
    }
    // Portrait phones run from 9:16 to 9:21; a wider (landscape) or taller
    // desktop window shows the game in the middle with bars, never beyond the
    // picture. A mobile device profile's screen is the device's own.
    if (!(device && device->mobile)) window->setAspectRange(9.0f / 21.0f, 9.0f / 16.0f);
    output = window.get();
  }

  int result = 0;
  bool pausedByFocus = false;
  {
    eng::Engine engine;
    eng::InstallSceneFileLoader(engine);
    eng::Project::Current().Apply(engine);
    eng::Screen::SetSize(output->width(), output->height());
    if (device) eng::Device::Use(*device);
    engine.System<eng::InputSystem>();
    if (o.headless) engine.System<eng::AudioSystem>().UseSilent();  // headless runs make no sound
    engine.System<eng::RenderSystem>().Attach(output);
    LoadWatch loads;
    loads.Install(engine);
    engine.sceneLoadedCallbacks().push_back([&engine](eng::Scene& s) { WarnWithoutCamera(engine, s); });
    if (o.autoPlay) engine.sceneLoadedCallbacks().push_back([&engine](eng::Scene& s) { SetAutoPlay(engine, s); });
    if (o.seed) eng::Random::InitState(*o.seed);
    if (!LoadFirstScene(engine, o, err)) {
      err << "colorgame: the scene could not be loaded (see the log)\n";
      return 1;
    }
    std::function<std::vector<uint8_t>()> read = headless ? std::function<std::vector<uint8_t>()>(
                                                                [&] { return headless->ReadPixels(); })
                                                          : [&] { return window->ReadPixels(); };
    std::function<void(int, int)> resize;
    if (headless)
      resize = [&](int w, int h) { headless->Resize(w, h); };
    else
      resize = [&](int w, int h) { window->Resize(w, h); };
    Player player(engine, o, std::move(script), read, 0, 0, resize);
    const double limit = o.frames >= 0 ? -1 : o.seconds >= 0 ? o.seconds : (o.headless ? 10.0 : -1);
    const double runEnd = o.frames >= 0 ? (o.headless ? static_cast<double>(o.frames) * o.dt : -1) : limit;
    for (const ScreenshotAt& at : o.screenshots)
      if (runEnd >= 0 && at.seconds > runEnd + 1e-9)
        err << "colorgame: warning: --screenshot at " << at.seconds << " s comes after the end of the run ("
            << runEnd << " s); it will not be taken\n";
    Pause pause(engine);
    Overlay counter, message;
    double frameMs = 0;
    // The session keys and a failed hand-over, after each frame; false ends the run.
    auto afterFrame = [&](double dt) {
      if (auto failure = loads.TakeFailure()) {
        if (o.headless) {
          err << "colorgame: the scene could not be loaded: " << *failure << "\n";
          result = 1;
          return false;
        }
        // The window stays open on the error until the player closes it.
        message.Show(engine, "The scene could not be loaded\n\n" + WrapText(*failure, 40), true);
        result = 1;
      }
      auto& in = engine.System<eng::InputSystem>();
      SessionKeys keys = SessionKeys::Read(in);
      if (keys.quit) {
        eng::Log::Info("Quit (Escape or Ctrl+Q)");
        return false;
      }
      if (keys.pause) pause.Set(!pause.on(), "P");
      if (window) {
        if (!window->focused()) pause.Set(true, "the window lost focus");
        if (keys.fullscreen) window->ToggleFullscreen();
      }
      if (keys.restart) {
        pause.Set(false, "");
        eng::Scene& s = engine.activeScene();
        eng::Log::Info("Restart: " + s.name());
        if (s.buildIndex() >= 0)
          engine.LoadScene(s.buildIndex());
        else
          LoadFirstScene(engine, o, err);
      }
      if (keys.frameCounter) {
        if (counter.shown())
          counter.Hide();
        else
          counter.Show(engine, "", false);
      }
      if (counter.shown()) {
        frameMs = frameMs <= 0 ? dt * 1000 : frameMs * 0.9 + dt * 100;  // smoothed over about ten frames
        char text[48];
        std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", frameMs, frameMs > 0 ? 1000 / frameMs : 0);
        counter.Show(engine, text, false);
      }
      return true;
    };
    uint64_t frame = 0;
    double elapsed = 0;
    if (o.headless) {
      const auto dt = static_cast<float>(o.dt);
      const long frames = o.frames >= 0 ? o.frames : static_cast<long>(std::ceil(limit / o.dt - 1e-9));
      for (long i = 0; i < frames; ++i) {
        if (!o.preview && !player.FeedInput(elapsed)) {
          result = 4;
          break;
        }
        Step(engine, o, dt);
        elapsed += o.dt;
        ++frame;
        if (!player.Shots(elapsed, frame)) result = 5;
        if (!afterFrame(o.dt)) break;
      }
    } else {
      using Clock = std::chrono::steady_clock;
      auto last = Clock::now();
      auto& in = engine.System<eng::InputSystem>();
      while (window->PollEvents(in)) {
        if ((o.frames >= 0 && frame >= static_cast<uint64_t>(o.frames)) || (limit >= 0 && elapsed >= limit)) break;
        if (window->focused() && pause.on() && pausedByFocus) {
          pause.Set(false, "");
          pausedByFocus = false;
        }
        if (!o.preview && !player.FeedInput(elapsed)) {
          result = 4;
          break;
        }
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        dt = std::clamp(dt, 0.0, 0.1);
        Step(engine, o, static_cast<float>(dt));
        elapsed += dt;
        ++frame;
        if (!player.Shots(elapsed, frame)) result = 5;
        const bool wasOn = pause.on();
        if (!afterFrame(dt)) break;
        if (!wasOn && pause.on() && !window->focused()) pausedByFocus = true;
        window->Present();
        // Without vsync (or while the window is in the background), keep to
        // the target frame rate instead of spinning.
        int target = eng::Time::targetFrameRate();
        if (!window->vsync() || !window->focused()) {
          double want = 1.0 / (target > 0 ? target : 60);
          double spent = std::chrono::duration<double>(Clock::now() - now).count();
          if (spent < want) std::this_thread::sleep_for(std::chrono::duration<double>(want - spent));
        }
      }
    }
    engine.System<eng::RenderSystem>().Attach(nullptr);
  }
  return result;
}

}  // namespace colorgame
