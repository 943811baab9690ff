#include "app/runner/InputScript.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/platform/DeviceProfile.hpp"

namespace colorgame {

namespace {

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

std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& source, std::string* error) {
  InputScript script;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& what) -> std::optional<InputScript> {
    if (error) *error = source + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream ls(raw);
    std::vector<std::string> words;
    for (std::string w; ls >> w;) words.push_back(w);
    if (words.empty()) continue;
    InputEvent ev;
    ev.line = lineNo;
    if (!ParseNumber(words[0], &ev.time) || ev.time < 0)
      return fail("'" + words[0] + "' is not a time in seconds (a number, 0 or more)");
    if (words.size() < 2) return fail("expected an event after the time: down, move, up, tap or key");
    const std::string& kind = words[1];
    if (kind == "key") {
      if (words.size() < 3) return fail("'key' needs a key name");
      ev.kind = InputEvent::Kind::Key;
      // Names like "left shift" are two words.
      for (size_t i = 2; i < words.size(); ++i) ev.key += (i > 2 ? " " : "") + words[i];
      std::transform(ev.key.begin(), ev.key.end(), ev.key.begin(), [](unsigned char c) { return std::tolower(c); });
    } else if (kind == "down" || kind == "move" || kind == "up" || kind == "tap") {
      ev.kind = kind == "down"   ? InputEvent::Kind::Down
                : kind == "move" ? InputEvent::Kind::Move
                : kind == "up"   ? InputEvent::Kind::Up
                                 : InputEvent::Kind::Tap;
      if (words.size() == 3 && words[2].size() > 1 && words[2][0] == '@') {
        ev.target = words[2].substr(1);
      } else if (words.size() == 4) {
        double x = 0, y = 0;
        if (!ParseNumber(words[2], &x) || !ParseNumber(words[3], &y))
          return fail("'" + kind + "' needs X Y in pixels or @NAME, got '" + words[2] + " " + words[3] + "'");
        ev.x = static_cast<float>(x);
        ev.y = static_cast<float>(y);
      } else {
        return fail("'" + kind + "' needs X Y in pixels or @NAME");
      }
    } else if (kind == "orient") {
      if (words.size() != 3 || !eng::ParseOrientation(words[2]))
        return fail("'orient' needs portrait, portrait-upside-down, landscape-left or landscape-right");
      ev.kind = InputEvent::Kind::Orient;
      ev.key = words[2];
    } else if (kind == "safe-area") {
      double v[4] = {};
      bool ok = words.size() == 6;
      for (int i = 0; ok && i < 4; ++i) ok = ParseNumber(words[2 + i], &v[i]) && v[i] >= 0;
      if (!ok || v[2] <= 0 || v[3] <= 0)
        return fail("'safe-area' needs X Y W H in pixels (X Y from the bottom-left corner, W H above 0)");
      ev.kind = InputEvent::Kind::SafeArea;
      ev.x = static_cast<float>(v[0]), ev.y = static_cast<float>(v[1]);
      ev.w = static_cast<float>(v[2]), ev.h = static_cast<float>(v[3]);
    } else {
      return fail("unknown event '" + kind + "' (expected down, move, up, tap, key, orient or safe-area)");
    }
    script.events.push_back(std::move(ev));
  }
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
  return script;
}

std::optional<InputScript> LoadInputScript(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = path + ": cannot open the input script";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseInputScript(ss.str(), path, error);
}

}  // namespace colorgame
