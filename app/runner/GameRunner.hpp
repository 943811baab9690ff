#pragma once
// Runs colorgame: options, the window or the headless framebuffer, the scene,
// scripted input, screenshots and the log file. main() is only this call, so
// tests can run the game in-process exactly as the command does.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/math/Vector.hpp"
#include "engine/runtime/SceneLoadResult.hpp"

namespace eng {
class Engine;
}

namespace colorgame {

// For tests that drive a run from outside (events pushed to the window's queue).
struct RunHooks {
  std::function<void(uint64_t frame)> beforeFrame;  // before frame N's input is read
};

// A headless run that otherwise played but had a fault (a failed save, an
// exception out of the frame loop, data a budget refused); docs/COLORGAME.md.
inline constexpr int kFaultExitCode = 6;

int RunColorgame(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 const RunHooks* hooks = nullptr);

// The same runner for a game of its own (scripts/new-game): `assetsDir`, the
// folder with its project.json and scenes, is the default of --assets.
int RunGame(int argc, const char* const* argv, const std::string& assetsDir, std::ostream& out, std::ostream& err);

// Loads a scene now, as `--scene` names it: empty for the first of the build
// list, a build index, a path under the assets folder or a plain name
// (scenes/NAME.scene.json). An unknown scene is written to `err`.
eng::SceneLoadResult LoadSceneNamed(eng::Engine& e, const std::string& scene, std::ostream& err);

// The screen point (pixels, bottom-left origin) over the active scene object
// named `name`: its UI rectangle's centre under a canvas, else its position
// seen by the main camera. Nothing when there is no such object or camera.
std::optional<eng::Vector2> ScreenPointOf(eng::Engine& e, const std::string& name);

}  // namespace colorgame
