#pragma once
// Scripted input for a run: one event per line, '#' starts a comment.
//   SECONDS down X Y | move X Y | up X Y | tap X Y | key NAME | keydown NAME | keyup NAME
//   SECONDS rdown X Y | rmove X Y | rup X Y   (the right mouse button; mdown, mmove, mup: the middle one)
//   SECONDS wheel DY                    (the wheel, in notches: positive away from the player)
//   SECONDS orient portrait|portrait-upside-down|landscape-left|landscape-right
//   SECONDS safe-area X Y W H
//   SECONDS resize W H                  (a desktop window's new size)
// A pointer event may name a finger: `down#1 X Y` (no id: the primary pointer).
// A first line "# recorded with: OPTIONS" (written by --record) tells the
// options the script was recorded with.
// Pointer X Y are screen pixels from the top-left corner, or @NAME for the
// screen point over the scene object of that name (looked up when the event
// fires). Safe-area X Y are from the BOTTOM-left corner, as the platform
// reports the safe area; orient and safe-area need a mobile --device.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace colorgame {

struct InputEvent {
  enum class Kind { Down, Move, Up, Tap, Key, KeyDown, KeyUp, Orient, SafeArea, Resize, ButtonDown, ButtonUp, Wheel };
  double time = 0;
  Kind kind = Kind::Tap;
  float x = 0, y = 0;  // top-left pixels, when target is empty
  std::string target;  // @NAME without the '@'
  std::string key;  // the key name, or the orientation name for Orient
  float w = 0, h = 0;  // safe-area size, or the new size of a resize
  int finger = -1;     // -1: the primary pointer; otherwise the id after '#'
  int button = 0;      // ButtonDown / ButtonUp: 1 right, 2 middle
  float wheel = 0;     // Wheel: notches
  int line = 0;
};

struct InputScript {
  std::vector<InputEvent> events;  // in time order (stable for equal times)
  // The options of a "# recorded with:" first line, as words ("--dt", "0.05", ...).
  std::vector<std::string> recordedWith;
};

// The line a recording starts with.
inline constexpr const char* kRecordedWith = "# recorded with:";

// Parses script text; on a bad line returns nothing and sets `error` to
// "<source>:<line>: <what>".
std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& source, std::string* error);
// Reads a regular file of at most kMaxInputScriptBytes (no FIFO, device or folder).
inline constexpr std::size_t kMaxInputScriptBytes = std::size_t{16} << 20;
std::optional<InputScript> LoadInputScript(const std::string& path, std::string* error);
// Whether `key` (lower case) names a key the window reports.
bool IsKeyName(const std::string& key);

}  // namespace colorgame
