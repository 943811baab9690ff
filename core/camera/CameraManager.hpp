#pragma once
// The camera rig: a holder that follows a target in the physics step; a
// rotator, a hand and a zoom transform that tween to designer poses per game
// state (or per custom camera state); a camera pushed along its forward axis
// for zoom and shaken with a decaying random offset.
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.hpp"
#include "core/camera/CameraData.hpp"
#include "engine/render/Camera.hpp"
#include "engine/runtime/Routine.hpp"

class GameManager;

class CameraManager : public Singleton<CameraManager> {
  CG_OBJECT(CameraManager)
 public:
  eng::Ref<::CameraDatas> CameraDatas;
  eng::Ref<eng::Camera> GameCamera;
  eng::Ref<eng::Camera> CanvasCamera;
  eng::Ref<eng::Transform> m_Holder;   // follows Target
  eng::Ref<eng::Transform> m_Rotator;  // pose rotation
  eng::Ref<eng::Transform> m_Hand;     // pose position
  eng::Ref<eng::Transform> m_Zoom;     // pose local z
  eng::Ref<eng::Transform> Target;
  float m_Smoothness = 5;  // follow rate per second
  bool m_isFollow_Rotation = false;
  bool IsShakeAllowed = true;
  CameraShakeData ShakeData;

  // The pose list. It is the stored copy until the end of the enable step,
  // which re-points it at the pose asset's list: from then on it is that
  // list, and edits through either name take effect. (Should the asset be
  // destroyed, the stored copy is used again.)
  std::vector<CameraData>& CameraPositions();
  const std::vector<CameraData>& CameraPositions() const;

  CameraStates CameraState() const { return m_CameraState; }
  void SetCameraState(CameraStates value);
  const CameraData* CurrentCameraPositionByCameraState() const;
  const CameraData* CurrentCameraPositionByGameState() const;
  void ReturnFromCameraState() { ApplyPositionGameState(); }

  float ZoomValue() const { return m_ZoomValue; }
  void SetZoomValue(float value);
  void SetZoom(float i_Value) { SetZoomValue(i_Value); }
  void UpdateZoom();

  void SetPositionOnTarget();
  void Shake(float i_Magnitude) { DoShakeRoutine(ShakeData, i_Magnitude); }
  // A request while a shake runs starts nothing.
  void DoShakeRoutine(const CameraShakeData& i_Shake, float i_PositionMagnitude);
  bool IsShaking() const;

  // For the designer: the holder is not on its target.
  bool m_ShowWarningBox() const;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnPhysicsStep() override;

  // Offsets of the current shake frame.
  float m_TimeLeft = 0;
  float m_PositionShakeMagnitude = 0, m_RotationShakeMagnitude = 0;
  float m_ShakeX = 0, m_ShakeY = 0, m_ShakeZ = 0;

 private:
  void ApplyPosition();
  void ApplyPositionGameState();
  void ApplyPose(const CameraData* pose, const std::string& key);
  // The game manager the follow step reads, or null. Its absence is logged
  // once per stretch of physics steps without one, not on every step.
  GameManager* FollowedGameManager();
  // `other` is a shake record of the caller's, copied; without it the
  // manager's own ShakeData is read live.
  eng::Routine ShakeRoutine(std::optional<CameraShakeData> other);
  // One shake step's offset: three random draws in x, y, z order, kept in m_ShakeX/Y/Z.
  eng::Vector3 RandomShake(float magnitude, eng::Vector3 axis);

  CameraStates m_CameraState = CameraStates::Custom1;
  float m_ZoomValue = 0;
  std::vector<CameraData> m_StoredPositions;  // stored as "CameraPositions"
  bool m_PositionsFromAsset = false;
  bool m_GameManagerMissing = false;
  eng::RoutineHandle m_ShakeRoutine;
};
