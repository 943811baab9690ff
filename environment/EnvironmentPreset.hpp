/*
 * Holds plain data that EnvironmentSetter reads when it applies a look. The boolean flags decide
 * which of the other fields count, so a field whose flag is off has no effect there.
 */
#pragma once
// Designer presets of a level's look (settings assets under resources/).
#include "engine/assets/Asset.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/scene/SceneObject.hpp"

// A placement of the camera background object.
class Position_Preset : public eng::SettingsAsset {
  CG_OBJECT(Position_Preset)
 public:
  static constexpr const char* kDefaultName = "Position_Preset";
  Position_Preset() { setName(kDefaultName); }

  eng::Vector3 Position;
  eng::Vector3 Rotation;  // Euler angles in degrees
  eng::Vector3 Scale;
};

class EnvironmentPreset : public eng::SettingsAsset {
  CG_OBJECT(EnvironmentPreset)
 public:
  static constexpr const char* kDefaultName = "EnvironmentPreset";
  EnvironmentPreset() { setName(kDefaultName); }

  bool horizontalFog = false;
  eng::Color horizontalFogColor;
  // Whole numbers, converted to float for the linear fog; read while mainFog is true.
  int fogStartDistance = 0;
  int fogEndDistance = 0;
  bool mainFog = false;
  eng::Color mainFogColor;
  eng::Ref<eng::Material> skybox;
  eng::Ref<eng::Material> elementMaterial;
  eng::Ref<eng::SceneObject> background;  // an object template, may be empty
  bool isCameraBackground = false;
  // Picks a mesh and its placement as a pair: true takes CameraMeshBackgroundCustom with
  // CustomPreset, false takes CameraMeshBackgroundPlane with PlanePreset. It matters when
  // isCameraBackground is set.
  bool isCustomBG = false;
  bool isBackgroundFollowCamera = false;
  eng::Ref<eng::Mesh> CameraMeshBackgroundCustom;
  eng::Ref<eng::Mesh> CameraMeshBackgroundPlane;
  bool hasRoad = false;
  // RoadMat1 goes to a road's material slot 0 and RoadMat2 to slot 1.
  eng::Ref<eng::Material> RoadMat1;
  eng::Ref<eng::Material> RoadMat2;
  eng::Ref<Position_Preset> PlanePreset;
  eng::Ref<Position_Preset> CustomPreset;
};
