#pragma once
// The inspector over the running game (Dear ImGui): the loaded scenes as a
// tree, the selected object's stored fields edited live and into the scene's
// document, picking in the view, save (and save-and-reload), and a frame
// profiler, the engine log. F1 toggles it; on a phone, a corner button inside
// the safe area. It draws after everything else in the draw phase and claims
// the presses over its windows, so the game never sees them. Closed, it begins
// no ImGui frame (the phone's corner button aside) and makes no GL call.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gl/RenderSystem.hpp"
#include "engine/inspector/DebugCamera.hpp"
#include "engine/inspector/LogLines.hpp"
#include "engine/math/Bounds.hpp"
#include "engine/math/Vector.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Object.hpp"

struct ImGuiContext;

namespace eng {
class InputSystem;
class SceneObject;
}

namespace eng::inspector {

// One frame for the profiler: the engine's phases and the renderer's counts.
struct FrameSample {
  FramePhases phases;
  RenderStats render;
  double frameMs = 0;
  double presentMs = 0;
};

// The last frames, oldest first once full.
class FrameHistory {
 public:
  static constexpr size_t kFrames = 120;
  void Add(const FrameSample& s);
  size_t size() const { return count_; }
  const FrameSample& at(size_t i) const { return frames_[(next_ + kFrames - count_ + i) % kFrames]; }
  const FrameSample& last() const { return at(count_ - 1); }

 private:
  std::array<FrameSample, kFrames> frames_{};
  size_t next_ = 0, count_ = 0;
};

class InspectorSystem : public EngineSystem {
 public:
  InspectorSystem();
  ~InspectorSystem() override;

  bool open() const { return open_; }
  void SetOpen(bool on) { open_ = on; }
  SceneObject* selected() const { return selected_.get(); }
  void Select(SceneObject* o) { selected_ = o; }
  // Presses anywhere in the view select the object under them (they are the inspector's).
  bool picking() const { return picking_; }
  void SetPicking(bool on) { picking_ = on; }
  // "Save and reload" asks for the saved scene to load again; the game's loop
  // takes the request between frames (a load inside the draw phase would free
  // objects the frame still walks).
  bool TakeReloadRequest() { return std::exchange(reloadRequested_, false); }
  // The scene files (assets-relative) saved since the last call: the game's
  // own writes, which a file watcher should not take for outside changes.
  std::vector<std::string> TakeSavedFiles() { return std::exchange(saved_, {}); }
  const FrameHistory& history() const { return history_; }
  // The engine log since the inspector was made, and its panel.
  const LogLines& log() const { return log_; }
  bool logShown() const { return showLog_; }
  void ShowLog(bool on) { showLog_ = on; }
  // ImGui's own count of the frames begun in the inspector's context.
  int imguiFrames() const;
  // The last present's time (the window's swap, outside the engine's frame).
  void NotePresent(double ms) { presentMs_ = ms; }
  // The debug view (F2, or View > Debug camera): a camera of the inspector's
  // that the right / middle button, the wheel and WASD / QE move while the
  // game's cameras stay where the game put them. Its buttons and wheel are the
  // inspector's, open or closed; over the overlay's windows they are ImGui's.
  bool debugCameraOn() const { return debug_.on(); }
  void SetDebugCamera(Engine& e, bool on) { debug_.SetOn(e, on); }
  DebugCamera& debugCamera() { return debug_; }

  // Where the inspector drew last frame (pixels, bottom-left origin): its
  // windows, and the phone's corner button.
  bool Covers(Vector2 screen) const;
  // The corner button's rectangle, inside the safe area (x, y, w, h; bottom-left origin).
  static Rect CornerButton();
  // The page on a phone shows the corner button only when asked (?inspector=1).
  void ShowCornerButton(bool on) { corner_ = on; }

  void OnInput(Engine& e) override;
  void OnDraw(Engine& e) override;
  // After the renderer's draw (100): the overlay goes over the game's UI. The
  // claim itself is the input system's, so the input phase's order is free.
  int order() const override { return 200; }

 private:
  void Frame(Engine& e);
  bool CornerShown() const;
  void DrawHierarchy(Engine& e);
  void DrawObject(Engine& e, SceneObject& o, const std::string& filter);
  void DrawInspector(Engine& e);
  void DrawProfiler(Engine& e);
  void NoteWindow();
  void DrawMenu(Engine& e);
  void DrawLog();
  void DrawOutline(Engine& e);
  void MoveDebugCamera(Engine& e, InputSystem& in);
  void Note(const std::string& what);

  ImGuiContext* ctx_ = nullptr;
  bool glReady_ = false;
  bool open_ = false, picking_ = false, reveal_ = false, claiming_ = false, corner_ = false;
  Ref<SceneObject> selected_;
  std::vector<Rect> covered_;  // last frame's windows
  bool reloadRequested_ = false;
  std::vector<std::string> saved_;
  double presentMs_ = 0;
  FrameHistory history_;
  bool framed_ = false;  // this frame began (and rendered) an ImGui frame
  LogLines log_;
  LogSinkTo logSink_{log_};
  LogFilter logFilter_;
  bool showLog_ = false;
  std::string search_, status_;
  char renameBuf_[128] = {};
  uint64_t renameFor_ = 0;
  DebugCamera debug_;
  Vector2 lastPointer_;
  // Whose the right and middle buttons' gestures are: the debug view's, else the overlay's.
  bool viewButton_[2] = {false, false};
};

}  // namespace eng::inspector
