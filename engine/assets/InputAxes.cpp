/*
 * Supplies the built-in input axes and reads a project's own table from JSON. ParseInputAxes
 * builds each entry in a local InputAxis and keeps it only if every check passed, so one bad entry
 * does not affect the others. Problems go to the log, and the caller's list is replaced in one
 * step at the end.
 */
#include "engine/assets/InputAxes.hpp"

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include "engine/runtime/Log.hpp"

namespace eng {

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const std::vector<InputAxis>& DefaultInputAxes() {
  static const std::vector<InputAxis> axes = [] {
    auto axis = [](const char* name, std::vector<std::string> neg, std::vector<std::string> pos) {
      InputAxis a;
      a.name = name;
      a.negative = std::move(neg);
      a.positive = std::move(pos);
      return a;
    };
    // Buttons change at once: they are read pressed / not pressed.
    auto button = [&](const char* name, std::vector<std::string> keys) {
      InputAxis a = axis(name, {}, std::move(keys));
      // At 1000 units per second the way from 0 to 1 takes 1 ms, less than a frame; at the default
      // of 3 it takes a third of a second.
      a.sensitivity = a.gravity = 1000;
      return a;
    };
    return std::vector<InputAxis>{
        axis("Horizontal", {"left", "a"}, {"right", "d"}),
        axis("Vertical", {"down", "s"}, {"up", "w"}),
        button("Fire1", {"left ctrl", "pointer"}),
        button("Fire2", {"left alt"}),
        button("Jump", {"space"}),
        button("Submit", {"return", "enter"}),
        button("Cancel", {"escape"}),
    };
  }();
  return axes;
}

namespace {
std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char may hold for non-ASCII
  // bytes, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

bool ParseInputAxes(const nlohmann::json& j, const std::string& where, std::vector<InputAxis>& out) {
  auto error = [&](const std::string& path, const std::string& what) {
    Log::Error(where + ": " + path + ": " + what);
  };
  if (!j.is_array()) {
    error("inputAxes", "expected an array of axes; the default axes are used");
    return false;
  }
  std::vector<InputAxis> axes;
  std::unordered_set<std::string> names;  // lower-case names of the kept axes
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = "inputAxes[" + std::to_string(i) + "]";
    const nlohmann::json& e = j[i];
    if (!e.is_object()) {
      error(at, "expected an object; entry skipped");
      continue;
    }
    // Starts with the struct's defaults, so an optional field left out of the JSON keeps them.
    InputAxis a;
    // Later checks clear this flag instead of leaving the loop, so one pass logs the problems of
    // several fields in an entry.
    bool ok = true;
    auto nameIt = e.find("name");
    if (nameIt == e.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
      error(at + ".name", "expected a non-empty string; entry skipped");
      continue;
    }
    a.name = nameIt->get<std::string>();
    // A set: a table of 100,000 axes must not compare every pair.
    if (names.count(Lower(a.name))) {
      error(at + ".name", "'" + a.name + "' is already defined; entry skipped");
      ok = false;
    }
    auto keys = [&](const char* key, std::vector<std::string>& dst) {
      auto it = e.find(key);
      if (it == e.end()) return;
      if (!it->is_array()) {
        error(at + "." + key, "expected an array of key names; entry skipped");
        ok = false;
        return;
      }
      for (size_t k = 0; k < it->size(); ++k) {
        const auto& v = (*it)[k];
        if (!v.is_string() || v.get<std::string>().empty()) {
          error(at + "." + key + "[" + std::to_string(k) + "]", "expected a key name; entry skipped");
          ok = false;
          return;
        }
        // Stored in lower case to match the form InputAxis expects: "Space" becomes "space".
        dst.push_back(Lower(v.get<std::string>()));
      }
    };
    keys("negative", a.negative);
    keys("positive", a.positive);
    auto number = [&](const char* key, float& dst, float max) {
      auto it = e.find(key);
      if (it == e.end()) return;
      // The type test has to come first, because get<double>() throws on a string or an array.
      // Both limits are allowed: a deadZone of 1 passes, 1.5 drops the entry.
      if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
          it->get<double>() > max) {
        error(at + "." + key, "expected a number from 0 to " + std::to_string(static_cast<int>(max)) +
                                  "; entry skipped");
        ok = false;
        return;
      }
      dst = it->get<float>();
    };
    number("deadZone", a.deadZone, 1);
    number("sensitivity", a.sensitivity, 1000000);
    number("gravity", a.gravity, 1000000);
    if (auto it = e.find("snap"); it != e.end()) {
      if (!it->is_boolean()) {
        error(at + ".snap", "expected true or false; entry skipped");
        ok = false;
      } else {
        a.snap = it->get<bool>();
      }
    }
    for (auto& [k, v] : e.items()) {
      (void)v;
      // A misspelled field only warns; the entry survives with the default for the field that was
      // meant.
      if (k != "name" && k != "negative" && k != "positive" && k != "deadZone" && k != "sensitivity" &&
          k != "gravity" && k != "snap")
        Log::Warning(where + ": " + at + "." + k + ": unknown field, ignored");
    }
    // Tested only while `ok` holds, so an entry whose key list was malformed is not also reported
    // as having no keys. One direction is enough, as for buttons.
    if (ok && a.negative.empty() && a.positive.empty()) {
      error(at, "'" + a.name + "' has no keys (\"negative\" / \"positive\"); entry skipped");
      ok = false;
    }
    if (ok) {
      // Only a kept entry claims its name: if a first "Jump" is skipped for a bad field, a later
      // "jump" is still accepted.
      names.insert(Lower(a.name));
      axes.push_back(std::move(a));
    }
  }
  // Earlier content of `out` is replaced, not merged. An empty array, or one whose entries were
  // all skipped, gives an empty list and still returns true.
  out = std::move(axes);
  return true;
}

}  // namespace eng
