/*
 * Turns the command line into an Options value. The options are declared on a CLI11 app and bound
 * to fields or locals, parsed in one call, and then checked and combined, which covers what
 * depends on several options or on whether one was given at all. When nothing is returned,
 * `*exitCode` has been set and the reason or the help has been written. On success `*exitCode` is
 * left untouched, so a caller should read it only after an empty result.
 */
#include "app/runner/Options.hpp"

#include <CLI/CLI.hpp>

#include <cmath>
#include <ostream>

#include "engine/platform/DeviceProfile.hpp"

namespace colorgame {

namespace {

// Reads "WxH" and writes both results only when everything holds. std::stoi throws on a missing or
// oversized number, which the catch turns into false.
bool ParseSize(const std::string& s, int* w, int* h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  try {
    size_t a = 0, b = 0;
    int ww = std::stoi(s.substr(0, x), &a), hh = std::stoi(s.substr(x + 1), &b);
    // `a` and `b` count the characters used, and both halves must be used up. In "720x1280" x is
    // at 3, so a must be 3 and b 4; "720x1280px" also gives b 4 but has 6 characters there, and is
    // refused.
    if (a != x || b != s.size() - x - 1 || ww < 16 || hh < 16 || ww > 8192 || hh > 8192) return false;
    *w = ww, *h = hh;
    return true;
  } catch (...) {
    return false;
  }
}

// "SECONDS:PATH" or "N:DIR".
bool SplitSpec(const std::string& s, double* num, std::string* rest) {
  // The first colon divides the text, so the path may hold more of them: "2.5:out/a:b.png" gives
  // 2.5 and "out/a:b.png". An empty number or an empty path is refused.
  auto c = s.find(':');
  if (c == std::string::npos || c == 0 || c + 1 >= s.size()) return false;
  try {
    size_t used = 0;
    *num = std::stod(s.substr(0, c), &used);
    // std::stod reads "nan" and "inf" as numbers, so finiteness is tested separately. `*num` may
    // already be written when this returns false.
    if (used != c || !std::isfinite(*num) || *num < 0) return false;
  } catch (...) {
    return false;
  }
  *rest = s.substr(c + 1);
  return true;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                    int* exitCode) {
  Options o;
  // These stay raw text in locals because they need their own parsing after app.parse. The size
  // default goes through the same check as a size the user gives.
  std::string size = "720x1280", every;
  std::vector<std::string> shots;
  CLI::App app{"colorgame: the colouring game. With no options it opens a window and plays the default scene."};
  app.add_option("--scene", o.scene,
                 "Scene to play: a build index, a scene file under the assets folder, or a name NAME for "
                 "scenes/NAME.scene.json there (for example runner)");
  app.add_flag("--preview", o.preview,
               "Show the scene as an editor does: loaded, not played (no input, physics or game logic), with its "
               "guides (paths, formation boxes) drawn");
  app.add_option("--save-scene", o.saveScene,
                 "Load the scene as --preview does (designer-time: no game logic), write it to FILE in the saved "
                 "scene form ('-': standard output) and end; for tools (docs/SCENE_FORMAT.md)");
  int seed = 0;
  // Bound to a local and copied only if the option was counted, so that `--seed 0` differs from
  // giving no seed.
  auto* seedOpt = app.add_option("--seed", seed, "Seed of the engine's random generator, so random choices repeat");
  app.add_flag("--auto", o.autoPlay, "Guided play: the scene plays itself (the camera controller's isAuto)");
  app.add_flag("--inspector", o.inspector, "Open the inspector (F1) from the first frame, also headless (screenshots of it)");
  app.add_flag("--headless", o.headless, "Run without a window, drawing offscreen (EGL surfaceless)");
  app.add_flag("--quiet", o.quiet,
               "No progress line for a headless run (shown on stderr: redrawn in place on a terminal, a line every "
               "5 s of wall time in a log)");
  app.add_option("--seconds", o.seconds, "How long to play, in seconds, 0 to 1000000 (headless default 10)");
  app.add_option("--frames", o.frames, "How many frames to play (wins over --seconds)");
  // The option is kept to ask later whether it was given: a `--dt` equal to the default still
  // counts as fixed.
  auto* dtOpt = app.add_option("--dt", o.dt,
                               "Fixed frame time in seconds, 0.0001 to 1 (headless default 1/60; a window steps its "
                               "frames by it instead of the clock, for recordings that replay exactly)");
  app.add_option("--size", size, "Window or framebuffer size WxH (default 720x1280)");
  app.add_option("--input", o.inputFile, "Input script: lines 'SECONDS down|move|up|tap X Y' or '... @NAME', 'SECONDS rdown|rmove|rup X Y' (right "
                 "button; mdown|mmove|mup: middle), 'SECONDS wheel DY' (notches, + away from the player), "
                 "'SECONDS key|keydown|keyup NAME', 'SECONDS orient NAME', 'SECONDS safe-area X Y W H'");
  app.add_option("--record", o.recordFile,
                 "Write what the player does (pointer, keys, resizes, turns) to FILE as an input script that --input "
                 "replays");
  app.add_option("--screenshot", shots, "SECONDS:PATH.png, save the frame drawn at that time (repeatable)");
  app.add_option("--screenshot-every", every, "N:DIR, save every Nth frame as DIR/frame_NNNNNN.png");
  app.add_option("--log", o.logFile, "Write every engine log line to FILE as '[t=SECONDS] LEVEL message'");
  app.add_option("--assets", o.assetsDir, "Assets folder (default: the source tree's assets/)");
  app.add_option("--device", o.device,
                 "Device profile: phone-notch, phone, tablet, desktop, or WxH[:X,Y,W,H] (a phone of that size and "
                 "safe area); sets the screen size, safe area and orientation (wins over --size)");
  app.add_flag("--list-components", o.listComponents,
               "Print every component type with its stored fields (type, default, enumeration names) as Markdown, "
               "and end (docs/COMPONENTS.md)");
  app.add_flag("--json", o.json, "With --list-components: print JSON instead");
  // A local, because the field o.watch also depends on whether the run is headless.
  bool watch = false;
  app.add_flag("--watch", watch,
               "Hot reload for a headless run (a window always watches): a changed scene, template, material or "
               "texture file under the assets folder is loaded again while the game runs");
  // The common exit for a wrong command line: it writes the message, sets code 2 and returns an
  // empty result, so a check can end with `return bad(...)`.
  auto bad = [&](const std::string& what) -> std::optional<Options> {
    err << "colorgame: " << what << "\n";
    *exitCode = 2;
    return std::nullopt;
  };
  // CLI11 derives CallForHelp from ParseError, so its handler must come first. In the other order,
  // --help would be reported as an error with code 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    *exitCode = app.exit(e, out, err);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    // One exit code for every command-line error, as documented.
    return bad(std::string(e.what()) + " (see colorgame --help)");
  }
  if (seedOpt->count()) o.seed = seed;
  o.fixedDt = dtOpt->count() > 0;
  if (!o.saveScene.empty()) o.headless = true;  // a tool's run: nothing is shown
  // Has to follow the line that makes a --save-scene run headless. Otherwise such a run would
  // count as a window and be set to watch files.
  o.watch = watch || !o.headless;
  // Checked even when --device is given, so a malformed --size is refused although the device's
  // size would replace it.
  if (!ParseSize(size, &o.width, &o.height))
    return bad("--size '" + size + "': expected WxH with each side from 16 to 8192 pixels, for example 720x1280");
  if (!o.device.empty()) {
    std::string why;
    auto p = eng::ParseDeviceProfile(o.device, &why);
    if (!p) return bad("--device '" + o.device + "': " + why);
    o.width = p->width, o.height = p->height;
  }
  // Bounded so that the frame count (seconds / dt) always fits a frame counter.
  if (!(o.dt >= kMinDt && o.dt <= kMaxDt))
    return bad("--dt must be from 0.0001 to 1 (seconds per frame)");
  // Tested only when the option was given, so the default in Options is not held to this range.
  // The negated form also refuses NaN, for which both comparisons are false.
  if (app.count("--seconds") && !(o.seconds >= 0 && o.seconds <= kMaxSeconds))
    return bad("--seconds must be from 0 to 1000000");
  if (app.count("--frames") && o.frames < 0) return bad("--frames must be 0 or more");
  for (const std::string& s : shots) {
    ScreenshotAt at;
    // "2.5:shots/a.png" gives 2.5 seconds and "shots/a.png". The ending is compared exactly, so
    // ".PNG" is refused.
    if (!SplitSpec(s, &at.seconds, &at.path) || !at.path.ends_with(".png"))
      return bad("--screenshot '" + s + "': expected SECONDS:PATH.png");
    o.screenshots.push_back(at);
  }
  if (!every.empty()) {
    // A double because SplitSpec also serves fractional seconds. "10:frames" gives 10 and the
    // folder "frames"; "2.5:frames" splits well but fails the floor test below.
    double n = 0;
    // Checked against the int before the conversion: 1e20 has no int.
    if (!SplitSpec(every, &n, &o.everyDir) || !(n >= 1 && n <= kMaxEveryFrames) ||
        n != std::floor(n))
      return bad("--screenshot-every '" + every + "': expected N:DIR with N a whole number from 1 to " +
                 std::to_string(kMaxEveryFrames));
    o.everyFrames = static_cast<int>(n);
  }
  return o;
}

}  // namespace colorgame
