/*
 * Registers the pose and shake records for storage and finds poses by key. Both look-ups scan the
 * same mixed list, and StateType decides which of a record's two state fields counts, so a pose of
 * one kind never answers a search for the other.
 */
#include "core/camera/CameraData.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/AnimationCurveCodec.hpp"

CG_DEFINE_TYPE(CameraData, void, "CameraData") {
  b.field("StateType", &CameraData::StateType);
  b.field("CameraState", &CameraData::CameraState);
  b.field("GameState", &CameraData::GameState);
  b.field("Position", &CameraData::Position);
  b.field("Rotation", &CameraData::Rotation);
  b.field("ZoomValue", &CameraData::ZoomValue);
  b.field("TweenDuration", &CameraData::TweenDuration);
}
CG_DEFINE_TYPE(CameraDatas, eng::SettingsAsset, "CameraDatas") {
  b.field("CameraPositions", &CameraDatas::CameraPositions);
}
CG_DEFINE_TYPE(CameraShakeData, void, "CameraShakeData") {
  b.field("Delay", &CameraShakeData::Delay);
  b.field("PositionMagnitude", &CameraShakeData::PositionMagnitude);
  b.field("RotationMagnitude", &CameraShakeData::RotationMagnitude);
  b.field("Durration", &CameraShakeData::Durration);
  b.field("ShakeRotation", &CameraShakeData::ShakeRotation);
  b.field("ShakePosition", &CameraShakeData::ShakePosition);
  b.field("PositionAxis", &CameraShakeData::PositionAxis);
  b.field("RotationAxis", &CameraShakeData::RotationAxis);
  b.field("EaseCurve", &CameraShakeData::EaseCurve);
}

// The result points into `list`, so it holds only while that list is neither changed nor
// destroyed.
const CameraData* CameraDictExtensions::GetByKey(const std::vector<CameraData>& list, CameraStates i_CameraState) {
  for (const CameraData& d : list)
    if (d.StateType == StateType::CustomState && d.CameraState == i_CameraState) return &d;
  return nullptr;
}

const CameraData* CameraDictExtensions::GetByKey(const std::vector<CameraData>& list, GameStates i_GameState) {
  // Custom poses also carry a GameState, Idle by default. Without the StateType test, such a pose
  // could be returned for Idle.
  for (const CameraData& d : list)
    if (d.StateType == StateType::GameState && d.GameState == i_GameState) return &d;
  return nullptr;
}
