#pragma once
// How a scene load ended: callers read the error from here, not from the log.
#include <string>
#include <utility>

namespace eng {

struct SceneLoadResult {
  bool ok = true;
  // The logged line: the file and, for bad data, the JSON path
  // ("Scene file 'scenes/a.scene.json': objects[0].id: expected an integer id").
  std::string error;

  explicit operator bool() const { return ok; }
  static SceneLoadResult Failed(std::string why) { return {false, std::move(why)}; }
};

}  // namespace eng
