#pragma once
// Records what the player did as an input script that --input replays: each
// event as the frame that handled it saw it, stamped with that frame's play
// time. A tap on a named object that takes taps is written by name
// (`tap @Trigger0`), so the recording survives a changed layout; drags and
// holds stay in screen pixels. Moves are kept once per frame (the last
// position is all a frame reads), and only where the pointer moved.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/math/Vector.hpp"

namespace eng {
class Engine;
}

namespace colorgame {

// A release within this many pixels of its press, this soon, is a tap.
inline constexpr float kTapSlopPixels = 12;
inline constexpr double kTapMaxSeconds = 0.5;

class InputRecorder {
 public:
  // Starts observing `e`'s input; `header` becomes the first lines of the file.
  InputRecorder(eng::Engine& e, std::vector<std::string> header);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Before each frame, once its input is queued: the play time its events are
  // stamped with; notes a turn, a new safe area or a resize since the last frame.
  void BeginFrame(double playTime);
  // The script so far, as text.
  std::string Text() const;
  // Writes Text() to `path` whole (a reader never sees half a file).
  bool Write(const std::string& path, std::string* why) const;

 private:
  struct Event {
    uint64_t frame;
    double time;
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, Line } kind;
    eng::Vector2 pos;      // top-left pixels
    std::string text;      // key name; or the whole event of a Line (orient, resize, ...)
    std::string tapName;   // Down: the unique name of the object a tap here reaches
    int finger = -1;       // pointer events of a finger; -1: the primary pointer's own calls
  };
  void OnApplied(const eng::InputSystem::Applied& a);
  std::optional<std::string> TapNameAt(eng::Vector2 bottomLeft) const;

  eng::Engine& e_;
  std::vector<std::string> header_;
  std::vector<Event> events_;
  uint64_t frame_ = 0;
  double time_ = 0;
  int width_ = 0, height_ = 0;
  std::string orientation_;
  std::string safeArea_;
};

}  // namespace colorgame
