/*
 * Reads input scripts into a list of timed events. LoadInputScript fetches the text within a size
 * limit and passes it to ParseInputScript, which takes each line in turn: it cuts the comment,
 * splits the words, checks the time and lets the event word decide how the rest is read. The first
 * bad line ends the parse with nothing returned, so a caller never receives half a script. The
 * events are sorted by time at the end. A @NAME target is stored as text, since no scene is
 * consulted here.
 */
#include "app/runner/InputScript.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/assets/FileRead.hpp"
#include "engine/platform/DeviceProfile.hpp"

namespace colorgame {

namespace {

// Pixels of a pointer or safe-area line: far off any screen, yet always a float.
constexpr double kMaxScriptPixels = 1e6;

// Accepts a string only when all of it is one finite number. std::stod alone would take the 1.5 of
// "1.5s" and also read "inf" and "nan"; the length and finiteness tests refuse these. `*out` may
// have been written even when the result is false.
bool ParseNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  size_t used = 0;
  try {
    *out = std::stod(s, &used);
  } catch (...) {
    return false;
  }
  return used == s.size() && std::isfinite(*out);
}

}  // namespace

bool IsKeyName(const std::string& k) {
  // The window's names for keys (lower case), the ones a script can press.
  static const std::set<std::string> named = {
      "space", "escape", "return", "tab", "backspace", "delete", "insert", "home", "end", "page up", "page down",
      "left", "right", "up", "down", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
      "left gui", "right gui", "caps lock", "menu", "keypad enter", "-", "=", "[", "]", "\\", ";", "'", ",", ".",
      "/", "`"};
  // Upper case letters pass here too; the parser lowers the name before it asks.
  if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0]))) return true;
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'f') {
    int n = std::atoi(k.c_str() + 1);
    // atoi ignores trailing text and leading zeros, so the number is turned back into text and
    // compared: "f12" passes, while "f1x" and "f01" do not.
    if (n >= 1 && n <= 12 && std::to_string(n) == k.substr(1)) return true;
  }
  return named.count(k) > 0;
}

std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& source, std::string* error) {
  InputScript script;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Reads lineNo by reference, so the message names the line being parsed. It returns an empty
  // result so that a check can end the parse with `return fail(...)`.
  auto fail = [&](const std::string& what) -> std::optional<InputScript> {
    if (error) *error = source + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // This has to come before comments are cut, because the line itself starts with '#'. "#
    // recorded with: --dt 0.05" yields the words "--dt" and "0.05", and the line is then dropped
    // like any other comment.
    if (lineNo == 1 && raw.rfind(kRecordedWith, 0) == 0) {
      std::istringstream ws(raw.substr(std::string(kRecordedWith).size()));
      for (std::string w; ws >> w;) script.recordedWith.push_back(w);
    }
    // A comment starts at a '#' that begins a word: "down#1" names a finger.
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        raw.resize(i);
        break;
      }
    std::istringstream ls(raw);
    std::vector<std::string> words;
    for (std::string w; ls >> w;) words.push_back(w);
    // Blank lines and pure comments give no event but were counted, so error messages match the
    // line numbers of an editor.
    if (words.empty()) continue;
    InputEvent ev;
    ev.line = lineNo;
    if (!ParseNumber(words[0], &ev.time) || ev.time < 0)
      return fail("'" + words[0] + "' is not a time in seconds (a number, 0 or more)");
    if (words.size() < 2)
      return fail("expected an event after the time: down, move, up, tap, rdown, rmove, rup, wheel, key, keydown or keyup");
    std::string kind = words[1];
    // A finger: "down#2".
    if (auto sharp = kind.find('#'); sharp != std::string::npos) {
      // Splits "tap#12" into the id "12" and the bare word "tap", which the branches below
      // compare.
      const std::string id = kind.substr(sharp + 1);
      kind.resize(sharp);
      if (kind != "down" && kind != "move" && kind != "up" && kind != "tap")
        return fail("only pointer events (down, move, up, tap) take a finger id ('" + words[1] + "')");
      // At most two characters, all of them digits, means std::stoi cannot throw. It also keeps
      // negative ids out, so -1 stays free to mean the primary pointer.
      const bool digits = !id.empty() && id.size() <= 2 &&
                          std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
      if (!digits) return fail("'" + words[1] + "': a finger id is a number from 0 to 99, as in down#1");
      ev.finger = std::stoi(id);
    }
    if (kind == "key" || kind == "keydown" || kind == "keyup") {
      if (words.size() < 3) return fail("'" + kind + "' needs a key name");
      ev.kind = kind == "key" ? InputEvent::Kind::Key : kind == "keydown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      // Names like "left shift" are two words.
      for (size_t i = 2; i < words.size(); ++i) ev.key += (i > 2 ? " " : "") + words[i];
      // Makes "Left Shift" match the lower case table. The unsigned char parameter matters, as
      // tolower is undefined for negative char values.
      std::transform(ev.key.begin(), ev.key.end(), ev.key.begin(), [](unsigned char c) { return std::tolower(c); });
      if (!IsKeyName(ev.key))
        return fail("unknown key '" + ev.key + "' (letters, digits, f1..f12, space, escape, return, left, right, up, "
                    "down, left shift, left ctrl, left alt, ...)");
    } else if (kind == "wheel") {
      double dy = 0;
      // The word count is tested first, so words[2] is not read on a short line.
      if (words.size() != 3 || !ParseNumber(words[2], &dy) || std::fabs(dy) > 1000)
        return fail("'wheel' needs DY, the notches turned (positive away from the player, at most 1000)");
      ev.kind = InputEvent::Kind::Wheel;
      ev.wheel = static_cast<float>(dy);
    } else if (kind == "down" || kind == "move" || kind == "up" || kind == "tap" || kind == "rdown" ||
               kind == "rmove" || kind == "rup" || kind == "mdown" || kind == "mmove" || kind == "mup") {
      // The right (r) and middle (m) buttons: their move is the mouse's.
      const char b = kind.size() > 2 && (kind[0] == 'r' || kind[0] == 'm') && kind != "move" ? kind[0] : 0;
      const std::string what = b ? kind.substr(1) : kind;
      // A move carries no button: "rmove" and "mmove" end up as the same event as "move", while
      // "rdown" gets button 1 and "mdown" button 2.
      ev.button = what == "move" ? 0 : b == 'r' ? 1 : b == 'm' ? 2 : 0;
      ev.kind = what == "down"   ? (b ? InputEvent::Kind::ButtonDown : InputEvent::Kind::Down)
                : what == "move" ? InputEvent::Kind::Move
                : what == "up"   ? (b ? InputEvent::Kind::ButtonUp : InputEvent::Kind::Up)
                                 : InputEvent::Kind::Tap;
      // A lone "@" has no name, fails the length test and ends in the error below.
      if (words.size() == 3 && words[2].size() > 1 && words[2][0] == '@') {
        ev.target = words[2].substr(1);
      } else if (words.size() == 4) {
        double x = 0, y = 0;
        if (!ParseNumber(words[2], &x) || !ParseNumber(words[3], &y))
          return fail("'" + kind + "' needs X Y in pixels or @NAME, got '" + words[2] + " " + words[3] + "'");
        // Negative positions are allowed, so a script can place the pointer outside the screen.
        // The bound applies to both directions.
        if (!(std::fabs(x) <= kMaxScriptPixels && std::fabs(y) <= kMaxScriptPixels))
          return fail("'" + kind + "' X Y must lie within " + std::to_string(static_cast<int>(kMaxScriptPixels)) +
                      " pixels of the screen's corner, got '" + words[2] + " " + words[3] + "'");
        ev.x = static_cast<float>(x);
        ev.y = static_cast<float>(y);
      } else {
        return fail("'" + kind + "' needs X Y in pixels or @NAME");
      }
    } else if (kind == "orient") {
      // The orientation is parsed only to check it; the event keeps the word itself in `key`.
      if (words.size() != 3 || !eng::ParseOrientation(words[2]))
        return fail("'orient' needs portrait, portrait-upside-down, landscape-left or landscape-right");
      ev.kind = InputEvent::Kind::Orient;
      ev.key = words[2];
    } else if (kind == "safe-area") {
      double v[4] = {};
      // `ok` also guards the loop: with a wrong word count it never runs, so words[2 + i] cannot
      // go past the end. X and Y may be 0, while W and H may not.
      bool ok = words.size() == 6;
      for (int i = 0; ok && i < 4; ++i) ok = ParseNumber(words[2 + i], &v[i]) && v[i] >= 0 && v[i] <= kMaxScriptPixels;
      if (!ok || v[2] <= 0 || v[3] <= 0)
        return fail("'safe-area' needs X Y W H in pixels (X Y from the bottom-left corner, W H above 0, each at most 1000000)");
      ev.kind = InputEvent::Kind::SafeArea;
      ev.x = static_cast<float>(v[0]), ev.y = static_cast<float>(v[1]);
      ev.w = static_cast<float>(v[2]), ev.h = static_cast<float>(v[3]);
    } else if (kind == "resize") {
      double v[2] = {};
      bool ok = words.size() == 4;
      // Comparing with floor tests the value and not its spelling: "720.0" passes and "720.5" is
      // refused.
      for (int i = 0; ok && i < 2; ++i) ok = ParseNumber(words[2 + i], &v[i]) && v[i] >= 16 && v[i] <= 8192 && v[i] == std::floor(v[i]);
      if (!ok) return fail("'resize' needs W H in whole pixels, each from 16 to 8192");
      ev.kind = InputEvent::Kind::Resize;
      ev.w = static_cast<float>(v[0]), ev.h = static_cast<float>(v[1]);
    } else {
      return fail("unknown event '" + kind +
                  "' (expected down, move, up, tap, rdown, rmove, rup, mdown, mmove, mup, wheel, key, keydown, keyup, "
                  "orient, safe-area or resize)");
    }
    script.events.push_back(std::move(ev));
  }
  // Scripts may list events in any order. The sort must be stable, because a down and an up
  // written for the same second have to keep their order in the file.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
  return script;
}

std::optional<InputScript> LoadInputScript(const std::string& path, std::string* error) {
  // A regular file of bounded size: /dev/zero or a FIFO is refused before anything waits on it.
  eng::FileReadFailure failure;
  auto text = eng::ReadRegularFile(path, kMaxInputScriptBytes, &failure);
  if (!text) {
    if (error) *error = failure.text + " (an input script)";
    return std::nullopt;
  }
  // The path serves as the source name, so errors read "path:line: what".
  return ParseInputScript(*text, path, error);
}

}  // namespace colorgame
