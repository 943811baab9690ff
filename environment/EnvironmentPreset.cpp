/*
 * Registers the fields of both preset types with the reflection system, each under the same name
 * as its member. The defaults stay in the class definitions, and nothing here checks that a flag
 * and the fields it governs agree.
 */
#include "environment/EnvironmentPreset.hpp"

#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(Position_Preset, eng::SettingsAsset, "Position_Preset") {
  b.field("Position", &Position_Preset::Position);
  b.field("Rotation", &Position_Preset::Rotation);
  b.field("Scale", &Position_Preset::Scale);
}

// A member added to the class needs its own line here to be reflected. The registered flags and
// the values they govern are independent: horizontalFogColor, for instance, is kept even while
// horizontalFog is false.
CG_DEFINE_TYPE(EnvironmentPreset, eng::SettingsAsset, "EnvironmentPreset") {
  b.field("horizontalFog", &EnvironmentPreset::horizontalFog);
  b.field("horizontalFogColor", &EnvironmentPreset::horizontalFogColor);
  b.field("fogStartDistance", &EnvironmentPreset::fogStartDistance);
  b.field("fogEndDistance", &EnvironmentPreset::fogEndDistance);
  b.field("mainFog", &EnvironmentPreset::mainFog);
  b.field("mainFogColor", &EnvironmentPreset::mainFogColor);
  b.field("skybox", &EnvironmentPreset::skybox);
  b.field("elementMaterial", &EnvironmentPreset::elementMaterial);
  b.field("background", &EnvironmentPreset::background);
  b.field("isCameraBackground", &EnvironmentPreset::isCameraBackground);
  b.field("isCustomBG", &EnvironmentPreset::isCustomBG);
  b.field("isBackgroundFollowCamera", &EnvironmentPreset::isBackgroundFollowCamera);
  b.field("CameraMeshBackgroundCustom", &EnvironmentPreset::CameraMeshBackgroundCustom);
  b.field("CameraMeshBackgroundPlane", &EnvironmentPreset::CameraMeshBackgroundPlane);
  b.field("hasRoad", &EnvironmentPreset::hasRoad);
  b.field("RoadMat1", &EnvironmentPreset::RoadMat1);
  b.field("RoadMat2", &EnvironmentPreset::RoadMat2);
  // Both placements are references to separate Position_Preset assets, so several environments can
  // point at the same one.
  b.field("PlanePreset", &EnvironmentPreset::PlanePreset);
  b.field("CustomPreset", &EnvironmentPreset::CustomPreset);
}
