#include "app/runner/GameRunner.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/runner/ComponentReference.hpp"
#include "app/runner/InputRecorder.hpp"
#include "app/runner/InputScript.hpp"
#include "app/runner/Options.hpp"
#include "app/runner/RunProgress.hpp"
#include "app/runner/Session.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneWriter.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/host/GameHost.hpp"
#include "engine/host/HotReload.hpp"
#include "engine/input/Input.hpp"
#include "engine/inspector/Inspector.hpp"
#include "engine/platform/DeviceProfile.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/platform/Window.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

#ifndef COLORGAME_ASSETS_DIR
// Used when the build defines no folder of its own; being relative, it is looked up from the
// working directory.
#define COLORGAME_ASSETS_DIR "assets"
#endif

namespace colorgame {

namespace {

// Every log line to a file, stamped with the game time of the current engine.
class LogFile {
 public:
  // Empties an existing file. On failure no sink is added, so id_ stays -1 and the destructor has
  // nothing to remove.
  bool Open(const std::string& path) {
    out_.open(path, std::ios::trunc);
    if (!out_) return false;
    // The sink keeps a pointer to this object, so the object must stay where it is until the
    // destructor has removed the sink.
    id_ = eng::Log::AddSink([this](eng::LogLevel level, std::string_view msg) {
      eng::Engine* e = eng::Engine::CurrentOrNull();
      // Lines logged while no engine exists, such as those from loading the project, are stamped
      // 0.
      double t = e ? e->time().time : 0;
      out_ << "[t=" << std::fixed << std::setprecision(3) << t << "] " << eng::LogLevelName(level) << " " << msg
           << "\n";
      // Flushed on each line, so the log is complete up to the last message even if the process
      // dies.
      out_.flush();
    });
    return true;
  }
  ~LogFile() {
    // Runs before out_ is destroyed, so no log line can reach a closed stream.
    if (id_ >= 0) eng::Log::RemoveSink(id_);
  }

 private:
  std::ofstream out_;
  int id_ = -1;
};

// Sets the guided-play switch on the scene's camera controllers before their first frame.
void SetAutoPlay(eng::Engine& e, eng::Scene& scene) {
  // The script type and its field are found by name through reflection, so the runner needs no
  // header of the game's camera code.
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
        // The field is set by handing its reflection reader a JSON true. Without an isAuto field
        // nothing is counted, and the warning below can follow.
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
    // Returning false ends the visit, as one loader is enough to know.
    return !handsOver;
  });
  if (n == 0 && !handsOver) eng::Log::Warning("--auto: the scene '" + scene.name() + "' has no CameraScript");
}

// A scene without a camera draws nothing of itself; say so once it loads.
void WarnWithoutCamera(eng::Engine& e, eng::Scene& scene) {
  bool camera = false;
  e.visitObjectsOf(scene, true, [&](eng::SceneObject& o) {
    camera = o.GetComponent<eng::Camera>() != nullptr;
    // The visit stops at the first camera; otherwise the next object would overwrite the answer.
    return !camera;
  });
  if (!camera) eng::Log::Warning("Scene '" + scene.name() + "' has no camera: nothing of it is drawn");
}

// Pause (P, or the window losing focus): scaled time stops, audio holds.
class Pause {
 public:
  explicit Pause(eng::Engine& e) : e_(e) {}
  bool on() const { return on_; }
  void Set(bool on, const char* why) {
    // Repeated calls must do nothing. An unfocused window asks for a pause after every frame; a
    // second pass would save the already stopped scale 0 into scale_, and resuming would leave the
    // game frozen. With a scale of 0.5, the first call saves 0.5 and later ones leave it alone.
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
  // The time scale in force when the pause began; resuming restores it instead of assuming 1.
  float scale_ = 1;
};

// One shown frame: played, or (preview) drawn with its guides and not played.
// False when an exception left it, which ends the run: the engine's state
// after a half-run frame is nobody's guess.
bool Step(eng::Engine& e, const Options& o, float dt) {
  try {
    if (o.preview)
      e.PreviewFrame();
    else
      e.Tick(dt);
    return true;
  } catch (const std::exception& ex) {
    eng::Log::Error(std::string("The frame loop stopped: ") + ex.what());
  } catch (...) {
    eng::Log::Error("The frame loop stopped: unknown error");
  }
  eng::RunReport::Note(eng::RunReport::Fault::FrameLoopException);
  return false;
}

// At most five digits, so std::stoi cannot overflow: "99999" is an index, while "100000" is
// treated as a scene name.
bool IsIndex(const std::string& s) {
  return !s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

eng::SceneLoadResult LoadFirstScene(eng::Engine& e, const Options& o, std::ostream& err) {
  return LoadSceneNamed(e, o.scene, err);
}

class Player {
 public:
  Player(eng::Engine& e, const Options& o, InputScript script, std::function<std::vector<uint8_t>()> read, int w,
         int h, std::function<void(int, int)> resize = {})
      : e_(e), o_(o), script_(std::move(script)), read_(std::move(read)), resize_(std::move(resize)), w_(w), h_(h) {}

  // Queues the events due by `now` (seconds of play); false on a script error.
  bool FeedInput(double now) {
    auto& in = e_.System<eng::InputSystem>();
    // Within a microsecond: a recording's times are rounded to that.
    while (next_ < script_.events.size() && script_.events[next_].time <= now + 1e-6) {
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
      if (ev.kind == InputEvent::Kind::Resize) {
        // A desktop screen is its window: the output takes the size, the screen reports it.
        if (resize_) resize_(static_cast<int>(ev.w), static_cast<int>(ev.h));
        eng::Screen::SetSize(static_cast<int>(ev.w), static_cast<int>(ev.h));
        continue;
      }
      if (ev.kind == InputEvent::Kind::Wheel) {
        in.QueueScroll(0, ev.wheel);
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
        case InputEvent::Kind::ButtonDown: in.QueueMouseButton(ev.button, true, x, y); break;
        case InputEvent::Kind::ButtonUp: in.QueueMouseButton(ev.button, false, x, y); break;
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
    // F12: next to the log file (the working folder without --log), named by the frame.
    if (SessionKeys::Read(e_.System<eng::InputSystem>()).screenshot) {
      char name[64];
      std::snprintf(name, sizeof name, "screenshot_%06llu.png", static_cast<unsigned long long>(frame));
      const std::filesystem::path dir = std::filesystem::path(o_.logFile).parent_path();
      ok &= Save((dir / name).string());
    }
    return ok;
  }

 private:
  bool Save(const std::string& path) {
    std::string why;
    auto px = read_();
    // A width or height of 0 means the current screen size, which keeps pictures right after the
    // screen turns.
    int w = w_ ? w_ : eng::Screen::width(), h = h_ ? h_ : eng::Screen::height();
    // Four bytes per pixel: 720x1280 needs 3,686,400 bytes. If a fixed size does not match what
    // was read, the screen size is used.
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
  // The first event not yet queued. It only moves forward, which relies on the events being sorted
  // by time.
  size_t next_ = 0;
  // One flag for each entry of o_.screenshots, at the same position; sized on first use.
  std::vector<bool> taken_;
};

}  // namespace

eng::SceneLoadResult LoadSceneNamed(eng::Engine& e, const std::string& scene, std::ostream& err) {
  if (scene.empty()) return e.LoadSceneNow(0);
  if (IsIndex(scene)) return e.LoadSceneNow(std::stoi(scene));
  std::string path = scene;
  // A path under the assets folder, or one that names a file there.
  std::string root = e.assets().root();
  if (path.rfind(root + "/", 0) == 0) path = path.substr(root.size() + 1);
  // A plain name (letters, digits, '-', '_') names scenes/NAME.scene.json.
  const bool plainName = std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
  if (plainName && !e.assets().exists(path)) path = "scenes/" + path + ".scene.json";
  if (!e.assets().exists(path)) {
    err << "colorgame: --scene '" << scene << "': no such scene file under " << root
        << (plainName ? " (nor " + path + ")" : std::string()) << "\n";
    return eng::SceneLoadResult::Failed("no such scene file: " + scene);
  }
  int index = -1;
  for (size_t i = 0; i < e.buildList().size(); ++i)
    if (e.buildList()[i] == path) index = static_cast<int>(i);
  return e.LoadSceneFileNow(path, index);
}

std::optional<eng::Vector2> ScreenPointOf(eng::Engine& e, const std::string& name) {
  eng::SceneObject* o = e.Find(name);
  if (!o) return std::nullopt;
  // Under a canvas the corners are used as screen pixels directly and no camera is involved. The
  // midpoint of two opposite corners is the centre, wherever the pivot is.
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


namespace {

// What a run reads before anything opens: the options, the input script and the device.
struct RunSetup {
  Options o;
  InputScript script;
  std::optional<eng::DeviceProfile> device;
};

// The options a recording is made with, as its header names them.
std::vector<std::string> RecordedOptions(const Options& o) {
  std::vector<std::string> w;
  if (!o.scene.empty()) w.insert(w.end(), {"--scene", o.scene});
  if (!o.device.empty())
    w.insert(w.end(), {"--device", o.device});
  else
    w.insert(w.end(), {"--size", std::to_string(o.width) + "x" + std::to_string(o.height)});
  if (o.fixedDt || o.headless) {
    std::ostringstream dt;
    dt << std::setprecision(9) << o.dt;
    w.insert(w.end(), {"--dt", dt.str()});
  }
  if (o.seed) w.insert(w.end(), {"--seed", std::to_string(*o.seed)});
  if (o.autoPlay) w.push_back("--auto");
  // An open inspector takes the presses over its windows: a replay without it plays otherwise.
  if (o.inspector) w.push_back("--inspector");
  return w;
}

// Option -> value ("" for a flag) of a header's words.
std::map<std::string, std::string> OptionMap(const std::vector<std::string>& words) {
  std::map<std::string, std::string> m;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].rfind("--", 0) != 0) continue;
    const bool value = i + 1 < words.size() && words[i + 1].rfind("--", 0) != 0;
    m[words[i]] = value ? words[i + 1] : "";
    if (value) ++i;
  }
  return m;
}

// A replay under other settings than its recording's may play differently: say where.
void WarnAboutRecordedOptions(const RunSetup& r, std::ostream& err) {
  if (r.script.recordedWith.empty()) return;
  auto was = OptionMap(r.script.recordedWith), now = OptionMap(RecordedOptions(r.o));
  // A window without --dt stepped by the clock; a headless run always has a fixed step.
  if (!was.count("--dt")) was["--dt"] = "(the clock's frame times)";
  if (!r.o.fixedDt && !r.o.headless) now["--dt"] = "(the clock's frame times)";
  for (const char* opt : {"--scene", "--size", "--device", "--dt", "--seed", "--auto", "--inspector"}) {
    auto a = was.find(opt), b = now.find(opt);
    const std::string before = a == was.end() ? "(none)" : a->second.empty() ? "(on)" : a->second;
    const std::string after = b == now.end() ? "(none)" : b->second.empty() ? "(on)" : b->second;
    if (before != after)
      err << "colorgame: warning: " << r.o.inputFile << " was recorded with " << opt << " " << before
          << ", this run has " << after << ": the replay may differ\n";
  }
}

// A file the run writes may be in a folder that is not there yet (out/shot.png): it is made.
void MakeOutputFolders(const Options& o) {
  std::vector<std::string> paths{o.logFile, o.recordFile, o.saveScene == "-" ? std::string() : o.saveScene};
  for (const ScreenshotAt& s : o.screenshots) paths.push_back(s.path);
  for (const std::string& p : paths) {
    const std::filesystem::path parent = std::filesystem::path(p).parent_path();
    std::error_code ec;  // a folder that cannot be made fails as the file's own write
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  }
}

// Options, input script and device profile, checked; the exit code when the run cannot start.
std::optional<RunSetup> ParseAndValidate(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                         int* code) {
  auto parsed = ParseOptions(argc, argv, out, err, code);
  if (!parsed) return std::nullopt;
  RunSetup r{*parsed, {}, {}};
  if (!r.o.inputFile.empty()) {
    std::string why;
    auto s = LoadInputScript(r.o.inputFile, &why);
    if (!s) {
      err << "colorgame: " << why << "\n";
      *code = 2;
      return std::nullopt;
    }
    r.script = std::move(*s);
  }
  if (!r.o.device.empty()) r.device = eng::ParseDeviceProfile(r.o.device);  // checked by ParseOptions
  const bool mobile = r.device && r.device->mobile;
  for (const InputEvent& ev : r.script.events) {
    const bool turns = ev.kind == InputEvent::Kind::Orient || ev.kind == InputEvent::Kind::SafeArea;
    if (turns && !mobile) {
      err << "colorgame: " << r.o.inputFile << ":" << ev.line
          << ": 'orient' and 'safe-area' need a mobile device profile (--device phone-notch, for example)\n";
      *code = 2;
      return std::nullopt;
    }
    if (ev.kind == InputEvent::Kind::Resize && mobile) {
      err << "colorgame: " << r.o.inputFile << ":" << ev.line
          << ": 'resize' is a desktop window's; a mobile device turns with 'orient'\n";
      *code = 2;
      return std::nullopt;
    }
  }
  WarnAboutRecordedOptions(r, err);
  return r;
}

// The session around the frames: session keys, pause, overlays, a failed
// hand-over; and the recorder, when there is one.
class Session {
 public:
  Session(eng::Engine& e, const Options& o, std::ostream& err, eng::Window* window)
      : e_(e), o_(o), err_(err), window_(window), pause_(e) {
    // A preview's view stays where it was across reloads.
    if (o.watch) reload_ = std::make_unique<eng::HotReload>(e, o.preview);
    inspector_ = &e.System<eng::inspector::InspectorSystem>();
    if (o.inspector) inspector_->SetOpen(true);
  }

  int result = 0;
  Pause& pause() { return pause_; }
  std::unique_ptr<InputRecorder> recorder;

  // After each frame; false ends the run.
  bool AfterFrame(double dt) {
    if (auto failure = e_.TakeSceneLoadFailure()) {
      if (o_.headless) {
        err_ << "colorgame: the scene could not be loaded: " << failure->error << "\n";
        result = 1;
        return false;
      }
      // The window stays open on the error until the player closes it.
      message_.Show(e_, "The scene could not be loaded\n\n" + WrapText(failure->error, 40), true);
      result = 1;
    }
    // The inspector's saves are the game's own writes, not outside changes to reload.
    for (const std::string& path : inspector_->TakeSavedFiles())
      if (reload_) reload_->Ignore(path);
    if (reload_ && reload_->Poll()) ShowReloadFailures();
    ShowModelFailures();
    if (inspector_->TakeReloadRequest()) {
      if (reload_) {
        reload_->ReloadScene("the inspector's save");
        ShowReloadFailures();
      } else {
        e_.LoadSceneFileNow(e_.activeScene().path(), e_.activeScene().buildIndex());
      }
    }
    auto& in = e_.System<eng::InputSystem>();
    SessionKeys keys = SessionKeys::Read(in);
    if (keys.quit) {
      eng::Log::Info("Quit (Escape or Ctrl+Q)");
      return false;
    }
    if (keys.pause) pause_.Set(!pause_.on(), "P");
    if (window_) {
      if (!window_->focused()) pause_.Set(true, "the window lost focus");
      if (keys.fullscreen) window_->ToggleFullscreen();
    }
    if (keys.restart) {
      pause_.Set(false, "");
      eng::Scene& s = e_.activeScene();
      eng::Log::Info("Restart: " + s.name());
      if (s.buildIndex() >= 0)
        e_.LoadScene(s.buildIndex());
      else
        LoadFirstScene(e_, o_, err_);
    }
    if (keys.frameCounter) {
      if (counter_.shown())
        counter_.Hide();
      else
        counter_.Show(e_, "", false);
    }
    if (counter_.shown()) {
      frameMs_ = frameMs_ <= 0 ? dt * 1000 : frameMs_ * 0.9 + dt * 100;  // smoothed over about ten frames
      char text[48];
      std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", frameMs_, frameMs_ > 0 ? 1000 / frameMs_ : 0);
      counter_.Show(e_, text, false);
    }
    return true;
  }

  // The files that failed to reload over the running game, until they load.
  void ShowReloadFailures() {
    if (reload_->failures().empty()) {
      reloadError_.Hide();
      return;
    }
    std::string text = "Hot reload failed; the last good version runs";
    // Wrapped here, at about 9 pixels a character, so the strip counts its lines.
    const size_t width = static_cast<size_t>(std::max(20, eng::Screen::width() / 9));
    for (const auto& [path, why] : reload_->failures()) text += "\n" + WrapText(why, width);
    reloadError_.ShowBanner(e_, text);
  }

  // Models a scene placed as empty objects (already in the log): on screen
  // too, over the rest of the scene, which still runs.
  void ShowModelFailures() {
    std::vector<std::string> failures = e_.assets().TakeModelFailures();
    if (failures.empty() || o_.headless) return;
    std::string text = "A model could not be read; its object is empty";
    const size_t width = static_cast<size_t>(std::max(20, eng::Screen::width() / 9));
    for (const auto& why : failures) text += "\n" + WrapText(why, width);
    modelError_.ShowBanner(e_, text);
  }

  // Writes the recording, if one was asked for; false (and the message) when it cannot be.
  bool FinishRecording() {
    if (!recorder) return true;
    std::string why;
    if (recorder->Write(o_.recordFile, &why)) return true;
    err_ << "colorgame: cannot write the recording '" << o_.recordFile << "': " << why << "\n";
    return false;
  }

 private:
  eng::Engine& e_;
  const Options& o_;
  std::ostream& err_;
  eng::Window* window_;
  Pause pause_;
  Overlay counter_, message_, reloadError_, modelError_;
  std::unique_ptr<eng::HotReload> reload_;
  eng::inspector::InspectorSystem* inspector_ = nullptr;
  double frameMs_ = 0;
};

// Frames of fixed length until the run's end.
void RunHeadless(eng::Engine& e, const Options& o, Player& player, Session& s, std::ostream& err,
                 const RunHooks* hooks) {
  const double limit = o.seconds >= 0 ? o.seconds : 10.0;
  const long frames = o.frames >= 0 ? o.frames : static_cast<long>(std::ceil(limit / o.dt - 1e-9));
  const auto dt = static_cast<float>(o.dt);
  RunProgress progress(err, RunProgress::ModeFor(err, o.quiet), static_cast<double>(frames) * o.dt);
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  for (long i = 0; i < frames; ++i) {
    if (hooks && hooks->beforeFrame) hooks->beforeFrame(static_cast<uint64_t>(i));
    if (!o.preview && !player.FeedInput(elapsed)) {
      s.result = 4;
      break;
    }
    if (s.recorder) s.recorder->BeginFrame(elapsed);
    if (!Step(e, o, dt)) break;
    elapsed += o.dt;
    if (!player.Shots(elapsed, static_cast<uint64_t>(i) + 1)) s.result = 5;
    if (!s.AfterFrame(o.dt)) break;
    progress.Frame(elapsed, static_cast<uint64_t>(i) + 1,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// Frames as the window shows them: clock time (or the fixed --dt), paced to the display.
void RunWindow(eng::Engine& e, const Options& o, eng::Window& window, Player& player, Session& s,
               const RunHooks* hooks) {
  using Clock = std::chrono::steady_clock;
  const double limit = o.seconds >= 0 ? o.seconds : -1;
  auto last = Clock::now();
  auto& in = e.System<eng::InputSystem>();
  bool pausedByFocus = false;
  uint64_t frame = 0;
  double elapsed = 0;
  for (;;) {
    if (hooks && hooks->beforeFrame) hooks->beforeFrame(frame);
    if (!window.PollEvents(in)) break;
    if ((o.frames >= 0 && frame >= static_cast<uint64_t>(o.frames)) || (limit >= 0 && elapsed >= limit)) break;
    if (window.focused() && s.pause().on() && pausedByFocus) {
      s.pause().Set(false, "");
      pausedByFocus = false;
    }
    if (!o.preview && !player.FeedInput(elapsed)) {
      s.result = 4;
      break;
    }
    if (s.recorder) s.recorder->BeginFrame(elapsed);
    auto now = Clock::now();
    double dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
    if (o.fixedDt) dt = o.dt;
    last = now;
    if (!Step(e, o, static_cast<float>(dt))) break;
    elapsed += dt;
    ++frame;
    if (!player.Shots(elapsed, frame)) s.result = 5;
    const bool wasOn = s.pause().on();
    if (!s.AfterFrame(dt)) break;
    if (!wasOn && s.pause().on() && !window.focused()) pausedByFocus = true;
    const auto presentStart = Clock::now();
    window.Present();
    e.System<eng::inspector::InspectorSystem>().NotePresent(
        std::chrono::duration<double, std::milli>(Clock::now() - presentStart).count());
    // Without vsync (or while the window is in the background), keep to
    // the target frame rate instead of spinning.
    int target = eng::Time::targetFrameRate();
    if (!window.vsync() || !window.focused()) {
      double want = 1.0 / (target > 0 ? target : 60);
      double spent = std::chrono::duration<double>(Clock::now() - now).count();
      if (spent < want) std::this_thread::sleep_for(std::chrono::duration<double>(want - spent));
    }
  }
}

// The frames of a booted run: input, screenshots, the session, the recording.
int Play(eng::Engine& e, const RunSetup& r, eng::HeadlessContext* headless, eng::Window* window, std::ostream& err,
         const RunHooks* hooks) {
  const Options& o = r.o;
  std::function<std::vector<uint8_t>()> read;
  std::function<void(int, int)> resize;
  if (headless) {
    read = [headless] { return headless->ReadPixels(); };
    resize = [headless](int w, int h) { headless->Resize(w, h); };
  } else {
    read = [window] { return window->ReadPixels(); };
    resize = [window](int w, int h) { window->Resize(w, h); };
  }
  Player player(e, o, r.script, read, 0, 0, resize);
  const double limit = o.frames >= 0 ? -1 : o.seconds >= 0 ? o.seconds : (o.headless ? 10.0 : -1);
  const double runEnd = o.frames >= 0 ? (o.headless ? static_cast<double>(o.frames) * o.dt : -1) : limit;
  for (const ScreenshotAt& at : o.screenshots)
    if (runEnd >= 0 && at.seconds > runEnd + 1e-9)
      err << "colorgame: warning: --screenshot at " << at.seconds << " s comes after the end of the run (" << runEnd
          << " s); it will not be taken\n";
  Session s(e, o, err, window);
  if (!o.recordFile.empty()) {
    std::string words;
    for (const std::string& w : RecordedOptions(o)) words += " " + w;
    std::vector<std::string> header = {std::string(kRecordedWith) + words,
                                       "# colorgame --input FILE plays it again: times are seconds of play, X Y "
                                       "pixels from the top-left corner"};
    if (!o.fixedDt && !o.headless) header.push_back("# frame times came from the clock: a replay is close, not exact");
    s.recorder = std::make_unique<InputRecorder>(e, std::move(header));
    // Refused now rather than after the play is lost.
    if (!s.FinishRecording()) return 2;
  }
  if (headless)
    RunHeadless(e, o, player, s, err, hooks);
  else
    RunWindow(e, o, *window, player, s, hooks);
  if (!s.FinishRecording() && s.result == 0) s.result = 5;
  return s.result;
}

// The window or the headless framebuffer; the exit code when neither opens.
struct Output {
  std::unique_ptr<eng::HeadlessContext> headless;
  std::unique_ptr<eng::Window> window;
  eng::RenderOutput* get() const {
    return headless ? static_cast<eng::RenderOutput*>(headless.get()) : static_cast<eng::RenderOutput*>(window.get());
  }
};

int OpenOutput(const RunSetup& r, Output& out, std::ostream& err) {
  const Options& o = r.o;
  std::string why;
  if (o.headless) {
    out.headless = eng::HeadlessContext::Create(o.width, o.height, &why);
    if (out.headless) return 0;
    err << "colorgame: cannot make a headless OpenGL context (" << why
        << "); it needs Mesa's EGL (packages libegl-mesa0 and libgl1-mesa-dri)\n";
    return 3;
  }
  out.window = eng::Window::Create(o.width, o.height, "colorgame", &why);
  if (!out.window) {
    err << "colorgame: cannot open a window (" << why
        << "); to play without a display, from the repository's root: build/default/app/colorgame --headless --seconds 27 --input examples/taps.txt --screenshot 25.9:closed.png\n";
    return 3;
  }
  return 0;
}

// The run's last log line sums up what went wrong; a headless run with a
// fault (a failed save, an exception out of the frame loop, data a budget
// refused) exits with kFaultExitCode unless it already failed otherwise.
int FinishRun(int code, const Options& o, std::ostream& err) {
  eng::Log::Info("Run ended: " + eng::RunReport::Summary());
  if (code != 0 || !o.headless || eng::RunReport::faults() == 0) return code;
  err << "colorgame: the run had faults: " << eng::RunReport::Summary() << "\n";
  return kFaultExitCode;
}

// Boots the engine on `output` and plays; the run's exit code.
// --save-scene: the loaded scene in the saved form, to a file or `out`.
int SaveScene(eng::Engine& e, const std::string& to, std::ostream& out, std::ostream& err) {
  try {
    if (to == "-")
      out << eng::SceneFile::Save(e.activeScene(), e.assets());
    else
      eng::SceneFile::Save(e.activeScene(), e.assets(), to);
  } catch (const std::exception& ex) {
    err << "colorgame: --save-scene " << to << ": " << ex.what() << "\n";
    return 1;
  }
  return 0;
}

int BootAndPlay(eng::EngineConfig boot, const RunSetup& r, const Output& output, std::ostream& out,
                std::ostream& err, const RunHooks* hooks) {
  const Options& o = r.o;
  boot.output = output.get();
  boot.device = r.device;
  if (o.headless) boot.sound = eng::EngineConfig::Sound::Silent;  // headless runs make no sound
  boot.sceneLoaded.push_back(WarnWithoutCamera);
  // A desktop window takes each scene's aspect range (the colouring game's
  // portrait pictures get bars, 3D scenes fill the window); a mobile device
  // profile's screen is the device's own.
  if (output.window && !(r.device && r.device->mobile))
    boot.sceneLoaded.push_back([w = output.window.get()](eng::Engine&, eng::Scene& scene) {
      const eng::Vector2 a = eng::RenderSettings::Of(scene).windowAspect;
      w->setAspectRange(a.x, a.y);
    });
  if (output.window)
    boot.sceneLoaded.push_back([w = output.window.get()](eng::Engine&, eng::Scene& scene) {
      w->setTitle("colorgame \u2014 " + scene.name());
    });
  if (o.autoPlay) boot.sceneLoaded.push_back(SetAutoPlay);
  boot.seed = o.seed;
  boot.loadFirstScene = [&](eng::Engine& e) { return LoadFirstScene(e, o, err); };
  // A preview and a save look at the scene as designed: no game logic runs.
  boot.designerTime = o.preview || !o.saveScene.empty();
  // Before the first scene: the inspector saves from the documents scenes were loaded from.
  eng::KeepSceneDocuments(true);
  int code = 0;
  {
    eng::GameHost host(std::move(boot));
    if (eng::SceneLoadResult loaded = host.Start(); !loaded) {
      if (!o.saveScene.empty())
        err << "colorgame: the scene could not be loaded: " << loaded.error << "\n";
      else
        err << "colorgame: the scene could not be loaded (see the log)\n";
      return 1;
    }
    if (!o.saveScene.empty()) return SaveScene(host.engine(), o.saveScene, out, err);
    code = Play(host.engine(), r, output.headless.get(), output.window.get(), err, hooks);
  }  // the engine's end saves the preferences: counted below
  return FinishRun(code, o, err);
}

int Run(int argc, const char* const* argv, const std::string& defaultAssets, std::ostream& out, std::ostream& err,
        const RunHooks* hooks) {
  eng::RunReport::Reset();
  int code = 0;
  auto setup = ParseAndValidate(argc, argv, out, err, &code);
  if (!setup) return code;
  const Options& o = setup->o;
  MakeOutputFolders(o);
  if (o.listComponents) {
    out << (o.json ? ComponentListJson() : ComponentListMarkdown());
    return 0;
  }
  // The screen is process-wide: a later run in the same process starts as a desktop again.
  struct DeviceReset {
    bool on;
    ~DeviceReset() {
      if (on) eng::Device::Clear();
    }
  } deviceReset{setup->device.has_value()};
  LogFile logFile;
  if (!o.logFile.empty() && !logFile.Open(o.logFile)) {
    err << "colorgame: cannot write the log file '" << o.logFile << "'\n";
    return 2;
  }
  eng::EngineConfig boot;
  boot.assetsRoot = o.assetsDir.empty() ? defaultAssets : o.assetsDir;
#ifdef COLORGAME_BAKED_TEXTURES_DIR
  // Baked textures belong to the source tree's assets only.
  boot.bakedTexturesFor = COLORGAME_ASSETS_DIR, boot.bakedTextures = COLORGAME_BAKED_TEXTURES_DIR;
#endif
  if (!eng::GameHost::LoadProject(boot)) {
    err << "colorgame: cannot read " << boot.assetsRoot << "/project.json (see the log above)\n";
    return 1;
  }
  // The output outlives the engine: the engine frees GPU resources when it ends.
  Output output;
  if (int failed = OpenOutput(*setup, output, err)) return failed;
  return BootAndPlay(std::move(boot), *setup, output, out, err, hooks);
}

}  // namespace

int RunColorgame(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const RunHooks* hooks) {
  return Run(argc, argv, COLORGAME_ASSETS_DIR, out, err, hooks);
}

int RunGame(int argc, const char* const* argv, const std::string& assetsDir, std::ostream& out, std::ostream& err) {
  return Run(argc, argv, assetsDir, out, err, nullptr);
}

}  // namespace colorgame
