#pragma once
// The command line of colorgame.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace colorgame {

// Ranges of --dt and --seconds: at most 1e10 frames, which a long holds.
inline constexpr double kMinDt = 0.0001, kMaxDt = 1.0;
inline constexpr double kMaxSeconds = 1e6;
// --screenshot-every N: one shot in this many frames at most (a frame counter fits it).
inline constexpr int kMaxEveryFrames = 1000000000;

struct ScreenshotAt {
  double seconds = 0;
  std::string path;
};

struct Options {
  std::string scene;  // a build index, a scene file path or a scene name; empty: build index 0
  bool preview = false;  // --preview: shown as an editor shows it, not played
  std::string saveScene;  // --save-scene: the designer-time load written to this file ("-": stdout), then the end
  std::optional<int> seed;  // --seed: the engine random's seed
  bool autoPlay = false;
  bool inspector = false;  // --inspector: the inspector open from the start
  bool headless = false;
  bool quiet = false;  // --quiet: no progress line for a headless run
  double seconds = -1;  // how long to play; -1: until the window closes (headless: 10 s)
  long frames = -1;
  double dt = 1.0 / 60;
  bool fixedDt = false;  // --dt given: the window steps fixed frames too (exact replays of a recording)
  int width = 720, height = 1280;
  std::string inputFile;
  std::string recordFile;  // --record: what the player did, written as an input script
  std::vector<ScreenshotAt> screenshots;
  int everyFrames = 0;  // --screenshot-every N:DIR
  std::string everyDir;
  std::string logFile;
  std::string assetsDir;
  bool listComponents = false;  // --list-components: print the component reference and end
  bool json = false;            // ... as JSON
  bool watch = false;  // hot reload: on in a window (and its --preview), --watch for headless runs
  std::string device;  // --device: a device profile (engine/platform/DeviceProfile.hpp); empty: desktop
};

// Parses argv; on --help or an error prints to out/err and returns the exit
// code to end with instead of options.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                    int* exitCode);

}  // namespace colorgame
