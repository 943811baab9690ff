#pragma once
// Camera poses per game state or custom camera state, and shakes.
#include <cstdint>
#include <vector>

#include "core/game/GameStates.hpp"
#include "engine/assets/Asset.hpp"
#include "engine/math/Vector.hpp"
#include "engine/runtime/AnimationCurve.hpp"

enum class CameraStates : int32_t { Custom1 = 0, Custom2 = 1, Custom3 = 2, Custom4 = 3 };
enum class StateType : int32_t { GameState = 0, CustomState = 1 };

// One pose: the rotator's local rotation, the hand's local position and the
// zoom transform's local z, all reached over TweenDuration seconds.
struct CameraData {
  CG_RECORD(CameraData)
  ::StateType StateType = ::StateType::GameState;  // which key applies
  CameraStates CameraState = CameraStates::Custom1;
  GameStates GameState = GameStates::Idle;
  eng::Vector3 Position{};
  eng::Vector3 Rotation{};  // Euler angles, degrees
  float ZoomValue = 0;
  float TweenDuration = 1;

  // Which key the designer's inspector shows.
  bool m_IsCameraStateType() const { return StateType == ::StateType::CustomState; }
  bool m_IsGameStateType() const { return StateType == ::StateType::GameState; }
};

class CameraDatas : public eng::SettingsAsset {
  CG_OBJECT(CameraDatas)
 public:
  std::vector<CameraData> CameraPositions;
};

struct CameraShakeData {
  CG_RECORD(CameraShakeData)
  float Delay = 0;  // seconds of game time
  float PositionMagnitude = 0.1f;
  float RotationMagnitude = 5;  // degrees
  float Durration = 0.2f;       // seconds
  bool ShakeRotation = false;
  bool ShakePosition = true;
  eng::Vector3 PositionAxis{1, 1, 0};
  eng::Vector3 RotationAxis{1, 1, 1};
  // Magnitude factor by the remaining fraction of the shake (1 at its start).
  eng::AnimationCurve EaseCurve;
};

// Pose look-ups over a list: linear scans where the first match wins.
struct CameraDictExtensions {
  static bool ContainsKey(const std::vector<CameraData>& list, CameraStates i_CameraState) {
    return GetByKey(list, i_CameraState) != nullptr;
  }
  static bool ContainsKey(const std::vector<CameraData>& list, GameStates i_GameState) {
    return GetByKey(list, i_GameState) != nullptr;
  }
  static const CameraData* GetByKey(const std::vector<CameraData>& list, CameraStates i_CameraState);
  static const CameraData* GetByKey(const std::vector<CameraData>& list, GameStates i_GameState);
};
