/*
 * Holds the process-wide project settings, fills them from a JSON file and answers name lookups on
 * them. Load builds a changed copy and swaps it in at the end, so a refused file leaves the
 * previous settings as they were. A loaded build list reaches the engine through Apply, while
 * tags, layers and sorting layers are read from the shared object when asked for.
 */
#include "engine/assets/Project.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "engine/assets/FileRead.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

Project& Project::Current() {
  // Built on the first call, so code that runs before any project file is loaded still finds the
  // built-in layer names; index 3 and those from 6 up stay empty.
  static Project p = [] {
    Project d;
    d.layers[0] = "Default";
    d.layers[1] = "TransparentFX";
    d.layers[2] = "Ignore Raycast";
    d.layers[4] = "Water";
    d.layers[5] = "UI";
    return d;
  }();
  return p;
}

bool Project::Load(const std::string& fullPath) {
  FileReadFailure failure;
  auto text = ReadRegularFile(fullPath, std::size_t{16} << 20, &failure);
  if (!text) {
    Log::Error("Project file '" + fullPath + "': " + failure.text);
    return false;
  }
  std::string why;
  auto parsed = ParseJsonText(*text, &why);
  if (!parsed || !parsed->is_object()) {
    Log::Error("Project file '" + fullPath + "': not a JSON object" + (parsed ? "" : ": " + why));
    return false;
  }
  const nlohmann::json& doc = *parsed;
  Project next = *this;
  auto strings = [&](const char* key, std::vector<std::string>& out, bool append) -> bool {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) {
      Log::Error("Project file '" + fullPath + "': " + key + ": expected an array of strings");
      return false;
    }
    // Tags add to those already there, while sorting layers and the build list are replaced by
    // what the file gives.
    if (!append) out.clear();
    // A set: 300,000 tags must not compare every pair.
    std::unordered_set<std::string> seen(out.begin(), out.end());
    for (size_t i = 0; i < it->size(); ++i) {
      if (!(*it)[i].is_string()) {
        Log::Error("Project file '" + fullPath + "': " + key + "[" + std::to_string(i) + "]: expected a string");
        return false;
      }
      std::string s = (*it)[i].get<std::string>();
      // Repeats are dropped when appending, but a replaced list keeps them, since position matters
      // there: a build list of ["a", "b", "a"] stays three entries long.
      if (!append || seen.insert(s).second) out.push_back(std::move(s));
    }
    return true;
  };
  if (!strings("tags", next.tags, true) || !strings("sortingLayers", next.sortingLayers, false) ||
      !strings("buildList", next.buildList, false))
    return false;
  if (auto it = doc.find("layers"); it != doc.end()) {
    if (!it->is_object()) {
      Log::Error("Project file '" + fullPath + "': layers: expected an object of index: name");
      return false;
    }
    for (auto& [k, v] : it->items()) {
      // Stays -1 when the key is not a number or does not fit an int, so the range test below
      // refuses both cases.
      int idx = -1;
      try {
        idx = std::stoi(k);
      } catch (...) {
      }
      if (idx < 0 || idx > 31 || !v.is_string()) {
        Log::Error("Project file '" + fullPath + "': layers." + k + ": expected index 0..31 with a name");
        return false;
      }
      next.layers[static_cast<size_t>(idx)] = v.get<std::string>();
    }
  }
  if (auto it = doc.find("msaa"); it != doc.end()) {
    if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 16) {
      Log::Error("Project file '" + fullPath + "': msaa: expected a sample count from 0 to 16");
      return false;
    }
    next.msaa = it->get<int>();
  }
  // A broken axis table keeps the game playable: bad entries are dropped
  // with an error, the rest of the project still loads.
  if (auto it = doc.find("inputAxes"); it != doc.end())
    ParseInputAxes(*it, "Project file '" + fullPath + "'", next.inputAxes);
  *this = std::move(next);
  return true;
}

void Project::Apply(Engine& engine) const { engine.buildList() = buildList; }

bool Project::HasTag(std::string_view tag) const {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void Project::AddTag(std::string tag) {
  if (!HasTag(tag)) tags.push_back(std::move(tag));
}

int Project::NameToLayer(std::string_view name) const {
  // Unused slots hold empty strings; without the empty test, an empty name would match the first
  // of them instead of giving -1.
  for (size_t i = 0; i < layers.size(); ++i)
    if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& Project::LayerToName(int layer) const {
  // The method returns a reference, so the fallback string has to outlive the call.
  static const std::string empty;
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return empty;
  return layers[static_cast<size_t>(layer)];
}

int Project::SortingLayerIndex(std::string_view name) const {
  for (size_t i = 0; i < sortingLayers.size(); ++i)
    if (sortingLayers[i] == name) return static_cast<int>(i);
  for (size_t i = 0; i < sortingLayers.size(); ++i)
    if (sortingLayers[i] == "Default") return static_cast<int>(i);
  return 0;
}

}  // namespace eng
