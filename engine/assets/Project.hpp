#pragma once
// Project settings: tags, layers, sorting layers, the build list and the
// input axes, the 3D pass's anti-aliasing (assets/project.json).
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/InputAxes.hpp"

namespace eng {

class Engine;

class Project {
 public:
  static Project& Current();

  // Reads the project file; logs and returns false on a bad file.
  bool Load(const std::string& fullPath);
  // Puts the build list into the engine.
  void Apply(Engine& engine) const;

  std::vector<std::string> tags{"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
  std::vector<std::string> layers = std::vector<std::string>(32);  // index -> name
  std::vector<std::string> sortingLayers{"Default"};               // drawing order, back to front
  std::vector<std::string> buildList;
  // "inputAxes": the engine's input takes this table when it is created.
  std::vector<InputAxis> inputAxes = DefaultInputAxes();
  // "msaa": samples per pixel of the 3D pass (1 or 0: none); the GL side
  // takes the most the driver offers when this is more.
  int msaa = 0;

  bool HasTag(std::string_view tag) const;
  int NameToLayer(std::string_view name) const;  // -1 when unknown
  const std::string& LayerToName(int layer) const;
  // Position in the drawing order; unknown names draw with "Default" (or first).
  int SortingLayerIndex(std::string_view name) const;
  void AddTag(std::string tag);
};

}  // namespace eng
