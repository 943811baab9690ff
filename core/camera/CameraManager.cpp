/*
 * Drives the camera rig through separate transforms, so that its movements add up. The physics
 * step pulls the holder towards the target, state changes tween the rotator, hand and zoom
 * transforms to a pose, and SetZoomValue and shakes act on the camera itself. Pose requests of
 * either kind end in ApplyPose, which stops the running tweens before it starts new ones. A shake
 * is a single routine, whose handle decides whether another may start; it writes the same local
 * position as the camera's zoom tween.
 */
#include "core/camera/CameraManager.hpp"

#include <string>

#include "core/game/GameManager.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/tween/TransformTweens.hpp"

CG_DEFINE_TYPE(CameraManager, eng::Behaviour, "CameraManager") {
  Singleton<CameraManager>::ReflectSingleton(b);
  b.field("CameraDatas", &CameraManager::CameraDatas, eng::kHidden);
  // Through the live list, so that a stored manager writes the list it reads.
  b.property<std::vector<CameraData>>(
      "CameraPositions", [](const CameraManager& m) { return m.CameraPositions(); },
      [](CameraManager& m, const std::vector<CameraData>& v) { m.CameraPositions() = v; });
  b.field("GameCamera", &CameraManager::GameCamera);
  b.field("CanvasCamera", &CameraManager::CanvasCamera);
  b.field("m_Holder", &CameraManager::m_Holder);
  b.field("m_Rotator", &CameraManager::m_Rotator);
  b.field("m_Hand", &CameraManager::m_Hand);
  b.field("m_Zoom", &CameraManager::m_Zoom);
  b.field("Target", &CameraManager::Target);
  b.field("m_Smoothness", &CameraManager::m_Smoothness);
  b.field("m_isFollow_Rotation", &CameraManager::m_isFollow_Rotation);
  b.field("IsShakeAllowed", &CameraManager::IsShakeAllowed);
  b.field("ShakeData", &CameraManager::ShakeData);
  b.order(-40);
}

namespace {
void StopTweens(eng::Transform& t) { eng::Tween::Kill(static_cast<const eng::Object*>(&t)); }
}  // namespace

// ---------------------------------------------------------------- lifecycle
void CameraManager::OnEnabled() {
  if (m_IsDestroyed) return;  // a duplicate, removed at the end of the frame
  // The order matters: where both states have a pose, the second call stops the first one's
  // tweens, so the game state's pose wins.
  ApplyPosition();
  ApplyPositionGameState();
  GameManager::OnGameStateChange.Add(this, &CameraManager::ApplyPositionGameState);
  // Set last, so the two calls above still read the stored list on the first enable. It is never
  // cleared, so later enables read the asset's list from the start.
  m_PositionsFromAsset = true;
}

void CameraManager::OnDisabled() {
  GameManager::OnGameStateChange.Remove(this, &CameraManager::ApplyPositionGameState);
}

std::vector<CameraData>& CameraManager::CameraPositions() {
  if (m_PositionsFromAsset && CameraDatas) return CameraDatas->CameraPositions;
  return m_StoredPositions;
}

const std::vector<CameraData>& CameraManager::CameraPositions() const {
  return const_cast<CameraManager*>(this)->CameraPositions();
}

// ---------------------------------------------------------------- follow
GameManager* CameraManager::FollowedGameManager() {
  if (GameManager::IsInstanceNull()) {
    if (!m_GameManagerMissing) GameManager::Instance();  // logs "GameManager is NULL"
    m_GameManagerMissing = true;
    return nullptr;
  }
  // Re-arms the log, so a manager that goes missing again is reported again.
  m_GameManagerMissing = false;
  return GameManager::Instance();
}

void CameraManager::OnPhysicsStep() {
  GameManager* gm = FollowedGameManager();
  if (!gm || gm->GameState() == GameStates::GameComplete || !Target) return;  // the rig freezes on completion
  // Share of the remaining distance covered in one step. With a smoothness of 5 and a step of 0.02
  // s it is 0.1, so a gap of 10 units shrinks to 9, then 8.1. The clamp below keeps a high
  // smoothness from carrying the holder past the target: 1.2 becomes 1.
  float rate = m_Smoothness * eng::Time::fixedDeltaTime();
  float t = eng::math::Clamp01(rate);
  eng::Transform& holder = *m_Holder;
  eng::Vector3 from = holder.position();
  holder.setPosition(from + (Target->position() - from) * t);
  if (m_isFollow_Rotation) holder.setRotation(eng::Quaternion::Lerp(holder.rotation(), Target->rotation(), rate));
}

void CameraManager::SetPositionOnTarget() {
  if (Target) m_Holder->setPosition(Target->position());
}

bool CameraManager::m_ShowWarningBox() const {
  // Compares squared lengths, which saves a root; the limit matches a distance of about 0.00001
  // units.
  return Target && m_Holder && (m_Holder->position() - Target->position()).sqrMagnitude() >= 9.9999994e-11f;
}

// ---------------------------------------------------------------- poses
void CameraManager::SetCameraState(CameraStates value) {
  // Asking for the current state again does not restart its tweens.
  if (value == m_CameraState) return;
  m_CameraState = value;
  ApplyPosition();
}

const CameraData* CameraManager::CurrentCameraPositionByCameraState() const {
  return CameraDictExtensions::GetByKey(CameraPositions(), m_CameraState);
}

const CameraData* CameraManager::CurrentCameraPositionByGameState() const {
  // Null has two meanings here: no game manager, which Instance also logs, or no pose for its
  // state.
  GameManager* gm = GameManager::Instance();
  return gm ? CameraDictExtensions::GetByKey(CameraPositions(), gm->GameState()) : nullptr;
}

void CameraManager::ApplyPosition() {
  // The asset's list decides whether the state has a pose at all, and a state without one is
  // skipped silently. The pose itself comes from CameraPositions(), which may still be the stored
  // copy; a pose lacking only there leads to the warning in ApplyPose.
  if (!CameraDictExtensions::ContainsKey(CameraDatas->CameraPositions, m_CameraState)) return;
  ApplyPose(CameraDictExtensions::GetByKey(CameraPositions(), m_CameraState),
            "camera state " + std::to_string(static_cast<int>(m_CameraState)));
}

void CameraManager::ApplyPositionGameState() {
  // Takes no argument and reads the state itself, so the enable step, the state event and
  // ReturnFromCameraState can share it.
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  GameStates state = gm->GameState();
  if (!CameraDictExtensions::ContainsKey(CameraDatas->CameraPositions, state)) return;
  ApplyPose(CameraDictExtensions::GetByKey(CameraPositions(), state),
            "game state " + std::to_string(static_cast<int>(state)));
}

// Before the first enable re-points the list, the stored copy is read, and it
// may lack a pose that the asset has: then nothing moves.
void CameraManager::ApplyPose(const CameraData* found, const std::string& key) {
  if (!found) {
    eng::Log::Warning("CameraManager on '" + gameObject().name() + "': the stored pose list has no pose for " + key +
                      " (the pose asset has one); the rig stays where it is");
    return;
  }
  // Copied, because `found` points into a list that others can edit.
  const CameraData pose = *found;
  eng::Transform& rotator = *m_Rotator;
  eng::Transform& hand = *m_Hand;
  eng::Transform& zoom = *m_Zoom;
  // Without these stops, a pose change in mid-tween would leave the old and the new tween writing
  // the same transform.
  StopTweens(rotator);
  StopTweens(hand);
  eng::TransformTweens::LocalRotate(rotator, pose.Rotation, pose.TweenDuration);
  eng::TransformTweens::LocalMove(hand, pose.Position, pose.TweenDuration);
  StopTweens(zoom);
  eng::TransformTweens::LocalMoveZ(zoom, pose.ZoomValue, pose.TweenDuration);
}

// ---------------------------------------------------------------- zoom
void CameraManager::SetZoomValue(float value) {
  if (value == m_ZoomValue) return;
  m_ZoomValue = value;
  UpdateZoom();
}

// Stops the zoom transform's tweens, not the camera's: a camera tween still
// running keeps running beside the new one (the later one ends last and wins).
void CameraManager::UpdateZoom() {
  StopTweens(*m_Zoom);
  // The target is a local position, so any sideways offset of the camera is tweened away as well.
  // A value of 3 ends at three times the forward vector after one second.
  eng::TransformTweens::LocalMove(GameCamera->transform(), eng::Vector3::forward() * m_ZoomValue, 1);
}

// ---------------------------------------------------------------- shake
bool CameraManager::IsShaking() const {
  // Asked of the scheduler: a shake ended by deactivation or by an error
  // must not block every later shake.
  return eng::Engine::Current().routines().IsRunning(m_ShakeRoutine);
}

void CameraManager::DoShakeRoutine(const CameraShakeData& i_Shake, float i_PositionMagnitude) {
  // Stored before the guard below, so the value stays for later shakes even when this request
  // starts nothing. A running shake that reads ShakeData picks it up on its next pass; 0 keeps the
  // present magnitude.
  if (i_PositionMagnitude != 0) ShakeData.PositionMagnitude = i_PositionMagnitude;
  if (!IsShakeAllowed || IsShaking()) return;
  std::optional<CameraShakeData> other;
  // Compared by address: the manager's own record is read live, while another record is copied,
  // because the routine outlives this call and perhaps the caller's record.
  if (&i_Shake != &ShakeData) other = i_Shake;
  m_ShakeRoutine = StartRoutine(ShakeRoutine(std::move(other)));
}

eng::Vector3 CameraManager::RandomShake(float m, eng::Vector3 axis) {
  // Separate statements fix the order of the draws. An axis of 0 still uses up its draw, so
  // changing an axis does not shift the random sequence. With m 0.1, a draw of 0.5 and an axis of
  // 1, the offset is 0.05.
  float r1 = eng::Random::Range(-1.0f, 1.0f);
  float r2 = eng::Random::Range(-1.0f, 1.0f);
  float r3 = eng::Random::Range(-1.0f, 1.0f);
  m_ShakeX = m * r1 * axis.x;
  m_ShakeY = m * r2 * axis.y;
  m_ShakeZ = m * r3 * axis.z;
  return {m_ShakeX, m_ShakeY, m_ShakeZ};
}

eng::Routine CameraManager::ShakeRoutine(std::optional<CameraShakeData> other) {
  // `other` lives in the routine's own frame, so this reference holds across the waits.
  const CameraShakeData& shake = other ? *other : ShakeData;
  if (shake.Delay > 0) co_await eng::WaitSeconds{shake.Delay};
  m_TimeLeft = shake.Durration;
  GameCamera->transform().setLocalPosition(eng::Vector3::zero());
  GameCamera->transform().setLocalEulerAngles(eng::Vector3::zero());
  while (m_TimeLeft > 0 && IsShakeAllowed) {
    // Falls from 1 towards 0: with 0.15 s left of 0.2 s it is 0.75. A duration of 0 never enters
    // the loop, so it is not divided by.
    float remaining = m_TimeLeft / shake.Durration;
    if (shake.ShakePosition) {
      float m = shake.EaseCurve.Evaluate(remaining) * shake.PositionMagnitude;
      m_PositionShakeMagnitude = m;
      GameCamera->transform().setLocalPosition(RandomShake(m, shake.PositionAxis));
    }
    if (shake.ShakeRotation) {
      float m = shake.EaseCurve.Evaluate(remaining) * shake.RotationMagnitude;
      m_RotationShakeMagnitude = m;
      // Draws afresh, so with both kinds of shake on, m_ShakeX, m_ShakeY and m_ShakeZ end the pass
      // holding the rotation's values.
      GameCamera->transform().setLocalEulerAngles(RandomShake(m, shake.RotationAxis));
    }
    // The offset stands until the frame ends, and only then is that frame's time taken off.
    co_await eng::EndOfFrame{};
    m_TimeLeft -= eng::Time::deltaTime();
  }
  co_await eng::NextFrame{};
  // Reached when the time runs out and also when IsShakeAllowed is switched off in mid-shake, so
  // both ways bring the camera back to its rest pose.
  GameCamera->transform().setLocalPosition(eng::Vector3::zero());
  GameCamera->transform().setLocalEulerAngles(eng::Vector3::zero());
  m_ShakeRoutine = {};
}
