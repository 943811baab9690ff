#pragma once
// Named input axes and buttons as a game configures them (the project file's
// "inputAxes" table). Plain data: engine/input reads it, the project parses it.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

struct InputAxis {
  std::string name;
  // Key names, lower case; "pointer" stands for the primary pointer. Any of a
  // list counts, so arrows and WASD can drive one axis.
  std::vector<std::string> negative, positive;
  float deadZone = 0.001f;  // |value| below this reads as 0
  float sensitivity = 3;    // units per second toward the pressed value
  float gravity = 3;        // units per second back to 0 when nothing is pressed
  bool snap = true;         // pressing the other way jumps through 0 first
};

// What a project without a table gets: "Horizontal", "Vertical", "Fire1",
// "Fire2", "Jump", "Submit", "Cancel".
const std::vector<InputAxis>& DefaultInputAxes();

// Reads an "inputAxes" array. A bad entry is logged with its JSON path (in
// `where`, e.g. the file) and skipped; the other entries are kept. Returns
// false only when `j` is not an array at all (then `out` is untouched).
bool ParseInputAxes(const nlohmann::json& j, const std::string& where, std::vector<InputAxis>& out);

}  // namespace eng
