/*
 * Builds a rig of nested transforms in an engine that is ticked by hand and checks where each
 * transform ends up. The fixture makes a game manager, the chain from holder down to camera and a
 * pose asset; a test then changes state, target, zoom or shake and ticks until the motion is over.
 * A pose puts its position on the hand, its rotation on the rotator and its depth on the zoom
 * transform. Following moves the holder, while SetZoom and shakes act on the camera's own
 * transform, so each effect can be read separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/camera/CameraManager.hpp"
#include "core/game/GameManager.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/tween/Tween.hpp"

using namespace eng;

namespace {
// Run turns seconds into a whole number of these ticks: 1.1 s is 66 frames, six more than a pose
// tween of one second needs.
constexpr float kFrame = 1.0f / 60;

// Both arguments are copied first, so each expression is evaluated once. An argument must not use
// the names a_ or b_ itself, because the copies would hide them.
#define EXPECT_VEC_NEAR(a, b, tol)       \
  do {                                   \
    Vector3 a_ = (a), b_ = (b);          \
    EXPECT_NEAR(a_.x, b_.x, tol) << #a; \
    EXPECT_NEAR(a_.y, b_.y, tol) << #a; \
    EXPECT_NEAR(a_.z, b_.z, tol) << #a; \
  } while (0)

// StateType and CameraState keep their defaults, which mark a game-state pose and Custom1. The
// lookup tests depend on both defaults.
CameraData GamePose(GameStates s, Vector3 pos, Vector3 rot, float zoom, float duration = 1) {
  CameraData d;
  d.GameState = s;
  d.Position = pos;
  d.Rotation = rot;
  d.ZoomValue = zoom;
  d.TweenDuration = duration;
  return d;
}
// GameState stays Idle here although the pose belongs to a camera state, so a lookup by Idle has
// to check the kind as well as the value.
CameraData CustomPose(CameraStates s, Vector3 pos, Vector3 rot, float zoom, float duration = 1) {
  CameraData d = GamePose(GameStates::Idle, pos, rot, zoom, duration);
  d.StateType = StateType::CustomState;
  d.CameraState = s;
  return d;
}

// holder -> rotator -> hand -> zoom -> camera, with poses for Playing,
// GameOver, Custom1 and Custom2.
struct Rig : ::testing::Test {
  // The raw pointers below refer to objects made through this engine and are not cleared when a
  // test destroys one. A test that destroys the game manager and goes on using gm must assign it
  // again.
  Engine e;
  GameManager* gm = nullptr;
  CameraManager* cm = nullptr;
  CameraDatas* poses = nullptr;
  Transform *holder, *rotator, *hand, *zoom;
  Camera* camera = nullptr;

  void SetUp() override {
    // A fixed seed makes everything drawn from Random repeat from run to run.
    Random::InitState(7);
    SceneObject* g = e.CreateObject("gm");
    // A component added to an active object is enabled at once. Keeping the object inactive lets
    // initGameState be set before the manager starts; the rig below is built the same way.
    g->SetActive(false);
    gm = g->AddComponent<GameManager>();
    gm->initGameState = GameStates::Playing;
    g->SetActive(true);

    holder = &e.CreateObject("holder")->transform();
    rotator = &e.CreateObject("rotator", holder)->transform();
    hand = &e.CreateObject("hand", rotator)->transform();
    zoom = &e.CreateObject("zoom", hand)->transform();
    camera = e.CreateObject("camera", zoom)->AddComponent<Camera>();

    auto asset = std::make_unique<CameraDatas>();
    // Custom1 is the starting camera state and stands first, so reaching the Playing pose shows
    // that the game state was preferred. GameOver takes 0.5 s instead of 1 s, hence the shorter
    // waits after it.
    asset->CameraPositions = {
        CustomPose(CameraStates::Custom1, {0, 0, 0}, {0, 0, 0}, -1),
        GamePose(GameStates::Playing, {1, 2, 0}, {0, 0, 90}, -5),
        GamePose(GameStates::GameOver, {0, 0, 3}, {30, 0, 0}, -8, 0.5f),
        CustomPose(CameraStates::Custom2, {4, 0, 0}, {0, 45, 0}, -2),
    };
    poses = e.assets().Add(std::move(asset));

    SceneObject* r = e.CreateObject("rig");
    r->SetActive(false);
    cm = r->AddComponent<CameraManager>();
    cm->CameraDatas = poses;
    cm->CameraPositions() = poses->CameraPositions;  // the stored copy, as the designer's edit leaves it
    cm->GameCamera = camera;
    cm->m_Holder = holder;
    cm->m_Rotator = rotator;
    cm->m_Hand = hand;
    cm->m_Zoom = zoom;
    // A shake reads this curve from 1 downwards, so a straight line from 0 to 1 fades it from full
    // magnitude towards nothing.
    cm->ShakeData.EaseCurve = AnimationCurve::Linear(0, 0, 1, 1);
    r->SetActive(true);
  }
  void Run(float seconds) {
    // Rounded rather than cut off, so that a quotient just below a whole number, possible with 3 *
    // kFrame, does not lose a frame.
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) e.Tick(kFrame);
  }
  // Rotations are compared by the angle between them, so different Euler triples for one
  // orientation count as equal.
  void ExpectPose(Vector3 pos, Vector3 rot, float z) {
    EXPECT_VEC_NEAR(hand->localPosition(), pos, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(rotator->localRotation(), Quaternion::Euler(rot)), 0, 0.05f);
    EXPECT_NEAR(zoom->localPosition().z, z, 1e-4f);
  }
};
}  // namespace

TEST_F(Rig, GameStatePoseWinsAtEnableAndFollowsStateChanges) {
  EXPECT_EQ(cm->CameraPositions().data(), poses->CameraPositions.data()) << "re-pointed at the asset's list";
  Run(1.1f);
  ExpectPose({1, 2, 0}, {0, 0, 90}, -5);

  gm->SetGameState(GameStates::GameOver);
  Run(0.6f);
  ExpectPose({0, 0, 3}, {30, 0, 0}, -8);

  // A state without a pose must leave the rig alone rather than send it back to an earlier or a
  // default pose.
  gm->SetGameState(GameStates::Paused);  // no pose: the current one stays
  Run(0.5f);
  ExpectPose({0, 0, 3}, {30, 0, 0}, -8);
  EXPECT_EQ(cm->CameraState(), CameraStates::Custom1);
}

TEST_F(Rig, CameraPositionsIsTheAssetsListOnceEnabled) {
  Run(1.1f);
  // The fixture gave the manager a separate copy of four poses. The fifth shows up in the asset
  // only because enabling replaced that copy with a reference to the asset's own list.
  cm->CameraPositions().push_back(CustomPose(CameraStates::Custom3, {7, 0, 0}, {}, -3, 0.5f));
  EXPECT_EQ(poses->CameraPositions.size(), 5u) << "the edit went to the asset's list";
  cm->SetCameraState(CameraStates::Custom3);
  Run(0.6f);
  ExpectPose({7, 0, 0}, {}, -3);

  // Storing the manager writes the list it reads.
  Json stored;
  WriteContext w;
  CameraManager::StaticType().findField("CameraPositions")->write(cm, stored, w);
  EXPECT_EQ(stored.size(), 5u);
}

TEST_F(Rig, MissingGameManagerIsLoggedOncePerAbsence) {
  Transform* target = &e.CreateObject("target")->transform();
  target->setPosition({10, 0, 0});
  cm->Target = target;
  LogCapture log;
  // Two absences with a manager in between show that its return arms the message again: the total
  // is 1 after the first round and 2 after the second.
  for (int absence = 1; absence <= 2; ++absence) {
    SCOPED_TRACE(absence);
    e.DestroyImmediate(&gm->gameObject());
    const float before = holder->position().x;
    // Each tick of 0.02 s is one physics step, so logging per step would give ten errors here.
    for (int i = 0; i < 10; ++i) e.Tick(0.02f);
    EXPECT_EQ(log.count(LogLevel::Error, "GameManager is NULL"), absence) << "once, not every physics step";
    EXPECT_EQ(holder->position().x, before) << "no following without a game manager";

    gm = e.CreateObject("gm again")->AddComponent<GameManager>();
    e.Tick(0.02f);
    EXPECT_GT(holder->position().x, before) << "follows again";
  }
}

TEST_F(Rig, RotationTurnsTheShortWayAndAPoseChangeContinuesFromMidTween) {
  Run(1.1f);
  // The custom poses carry Idle in their GameState field but are of the other kind, so no pose
  // matches and no tween disturbs the angle set next.
  gm->SetGameState(GameStates::Idle);
  rotator->setLocalEulerAngles({0, 0, 350});
  poses->CameraPositions.push_back(CustomPose(CameraStates::Custom3, {}, {0, 0, 10}, 0, 1));
  cm->SetCameraState(CameraStates::Custom3);
  // From 350 to 10 the short way is 20 degrees through 0, so the distance from 0 never exceeds 10.
  // The long way would pass 180. Seventy frames outlast the tween of one second.
  for (int i = 0; i < 70; ++i) {
    e.Tick(kFrame);
    float z = rotator->localEulerAngles().z;
    EXPECT_LE(std::fabs(math::DeltaAngle(0, z)), 10.01f) << "frame " << i << ": z = " << z;
  }
  ExpectPose({}, {0, 0, 10}, 0);

  // A new pose in mid-tween starts from where the stopped tween left things.
  cm->SetCameraState(CameraStates::Custom2);
  Run(0.5f);
  Vector3 mid = hand->localPosition();
  EXPECT_GT(mid.x, 0.5f);
  EXPECT_LT(mid.x, 4);
  cm->SetCameraState(CameraStates::Custom1);
  // One frame of a one-second tween moves the hand only a little. A restart from Custom2's end
  // would put it near x = 4, above mid.x.
  e.Tick(kFrame);
  EXPECT_LE(hand->localPosition().x, mid.x) << "no jump back to the start";
  EXPECT_GT(hand->localPosition().x, mid.x - 0.5f);
  Run(1.1f);
  ExpectPose({0, 0, 0}, {0, 0, 0}, -1);
}

TEST_F(Rig, CustomStateLastsUntilReturnOrStateChange) {
  Run(1.1f);
  cm->SetCameraState(CameraStates::Custom2);
  Run(1.1f);
  ExpectPose({4, 0, 0}, {0, 45, 0}, -2);
  EXPECT_EQ(cm->CurrentCameraPositionByCameraState()->Position, (Vector3{4, 0, 0}));

  // Returning applies the pose of the current game state but leaves the stored camera state at
  // Custom2.
  cm->ReturnFromCameraState();
  Run(1.1f);
  ExpectPose({1, 2, 0}, {0, 0, 90}, -5);
  EXPECT_EQ(cm->CameraState(), CameraStates::Custom2);

  // The active count can be compared with 0 because the runs before have let every earlier tween
  // finish.
  cm->SetCameraState(CameraStates::Custom2);  // unchanged value: nothing happens
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  // Custom4 starts no tween but is still stored, so the Custom2 after it counts as a change and
  // moves the rig again.
  cm->SetCameraState(CameraStates::Custom4);  // no pose for it
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  cm->SetCameraState(CameraStates::Custom2);
  Run(1.1f);
  ExpectPose({4, 0, 0}, {0, 45, 0}, -2);
}

TEST_F(Rig, ZoomTweensTheCameraOnlyWhenTheValueChanges) {
  Run(1.1f);
  // This offset goes on the camera's own z, below the zoom transform that a pose moves, so the two
  // add up.
  cm->SetZoom(3);
  Run(0.5f);
  float half = camera->transform().localPosition().z;
  EXPECT_GT(half, 1);
  EXPECT_LT(half, 3);
  Run(0.6f);
  EXPECT_NEAR(camera->transform().localPosition().z, 3, 1e-5f);
  cm->SetZoomValue(3);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  EXPECT_EQ(cm->ZoomValue(), 3);
}

TEST_F(Rig, FollowStepRunsInThePhysicsStep) {
  Transform* target = &e.CreateObject("target")->transform();
  target->setPosition({10, 0, 0});
  cm->Target = target;
  EXPECT_TRUE(cm->m_ShowWarningBox());
  // Two ticks of 0.01 s make up one physics step of 0.02 s, so the holder moves on the second one
  // only.
  e.Tick(0.01f);
  EXPECT_EQ(holder->position().x, 0) << "no physics step yet";
  e.Tick(0.01f);
  EXPECT_NEAR(holder->position().x, 1, 1e-5f) << "5 per second x 0.02 s = 10 % of the way";
  // The step covers a tenth of what is left: 1 + (10 - 1) * 0.1 = 1.9.
  e.Tick(0.02f);
  EXPECT_NEAR(holder->position().x, 1.9f, 1e-5f);

  // 100 per second * 0.02 s = 2, more than the whole way, yet the holder must land on the target
  // and not beyond it.
  cm->m_Smoothness = 100;
  cm->m_isFollow_Rotation = true;
  target->setEulerAngles({0, 0, 40});
  e.Tick(0.02f);
  EXPECT_VEC_NEAR(holder->position(), target->position(), 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(holder->rotation(), target->rotation()), 0, 0.05f);
  EXPECT_FALSE(cm->m_ShowWarningBox());

  gm->SetGameState(GameStates::GameComplete);
  target->setPosition({-5, 3, 0});
  // Time for several physics steps passes without movement. SetPositionOnTarget is a direct move
  // and works in this state too.
  e.Tick(0.1f);
  EXPECT_NEAR(holder->position().x, 10, 1e-5f) << "frozen on completion";
  cm->SetPositionOnTarget();
  EXPECT_VEC_NEAR(holder->position(), (Vector3{-5, 3, 0}), 1e-5f);
}

TEST_F(Rig, DisablingUnsubscribes) {
  size_t subscribed = GameManager::OnGameStateChange.count();
  // The Playing pose tween began at enable and runs on after the rig is disabled, so the hand
  // still arrives there. The GameOver change is no longer heard.
  cm->gameObject().SetActive(false);
  EXPECT_EQ(GameManager::OnGameStateChange.count(), subscribed - 1);
  gm->SetGameState(GameStates::GameOver);
  Run(1.1f);
  ExpectPose({1, 2, 0}, {0, 0, 90}, -5);
  e.DestroyImmediate(&cm->gameObject());
  // With the manager destroyed, raising the event must not call into it.
  gm->SetGameState(GameStates::Playing);
}

// Of the two Playing poses the first wins, giving 1 and not 3. Custom1 has to pass over the first
// entry, whose CameraState has that value by default, and Idle has to pass over the Custom1 pose,
// whose GameState is Idle.
TEST(CameraDictExtensions, FirstMatchOfTheRightKeyKind) {
  std::vector<CameraData> list = {
      GamePose(GameStates::Playing, {1, 0, 0}, {}, 0),
      CustomPose(CameraStates::Custom1, {2, 0, 0}, {}, 0),
      GamePose(GameStates::Playing, {3, 0, 0}, {}, 0),
      GamePose(GameStates::Idle, {4, 0, 0}, {}, 0),  // its CameraState field is Custom1 too
  };
  EXPECT_EQ(CameraDictExtensions::GetByKey(list, GameStates::Playing)->Position.x, 1);
  EXPECT_EQ(CameraDictExtensions::GetByKey(list, CameraStates::Custom1)->Position.x, 2);
  EXPECT_EQ(CameraDictExtensions::GetByKey(list, GameStates::Idle)->Position.x, 4);
  EXPECT_FALSE(CameraDictExtensions::ContainsKey(list, CameraStates::Custom2));
  EXPECT_FALSE(CameraDictExtensions::ContainsKey(list, GameStates::Reward));
  EXPECT_TRUE(list[1].m_IsCameraStateType());
  EXPECT_TRUE(list[0].m_IsGameStateType());
}

namespace {
// Ticks until the shake is over; returns the frames it took (at most 100).
int RunShake(Engine& e, CameraManager& cm, const std::function<void()>& eachFrame = {}) {
  int frames = 0;
  while (cm.IsShaking() && frames < 100) {
    if (eachFrame) eachFrame();
    e.Tick(kFrame);
    ++frames;
  }
  return frames;
}
}  // namespace

TEST_F(Rig, ShakeFadesWithTheCurveAndEndsAtLocalZero) {
  Run(1.1f);
  Transform& cam = camera->transform();
  struct Case {
    bool position, rotation;
    float peak;
  };
  // The peaks are the magnitudes that the record holds without any edit, as the fixture sets only
  // its curve.
  for (Case c : {Case{true, false, 0.1f}, Case{false, true, 5}}) {
    SCOPED_TRACE(c.position ? "position" : "rotation");
    cm->ShakeData.ShakePosition = c.position;
    cm->ShakeData.ShakeRotation = c.rotation;
    cm->Shake(0);
    EXPECT_EQ(cm->ShakeData.PositionMagnitude, 0.1f) << "Shake(0) keeps the magnitude";
    auto magnitude = [&] { return c.position ? cm->m_PositionShakeMagnitude : cm->m_RotationShakeMagnitude; };
    EXPECT_NEAR(magnitude(), c.peak, 1e-5f) << "the curve is read at 1 when the shake starts";
    float previous = magnitude();
    float moved = 0;
    int frames = RunShake(e, *cm, [&] {
      float m = magnitude();
      EXPECT_LE(m, previous + 1e-6f);
      previous = m;
      EXPECT_LE(std::fabs(cm->m_ShakeX), m + 1e-6f);
      EXPECT_LE(std::fabs(cm->m_ShakeY), m + 1e-6f);
      if (c.position) {
        EXPECT_EQ(cam.localPosition().z, 0) << "PositionAxis (1, 1, 0)";
        moved += std::fabs(cam.localPosition().x) + std::fabs(cam.localPosition().y);
      } else {
        EXPECT_EQ(cam.localPosition(), Vector3::zero());
        moved += Quaternion::Angle(cam.localRotation(), Quaternion::identity());
      }
    });
    EXPECT_GT(moved, 0);
    EXPECT_LT(previous, c.peak * 0.2f) << "faded out";
    // 0.2 s * 60 = 12 frames. The upper limit also allows for one more tick when the summed frame
    // times fall just short of 0.2 s.
    EXPECT_GE(frames, 12) << "0.2 s at 60 Hz";
    EXPECT_LE(frames, 14) << "plus one settling frame";
    // Compared exactly, because the end of a shake assigns zero and does not merely approach it.
    EXPECT_EQ(cam.localPosition(), Vector3::zero());
    EXPECT_EQ(cam.localRotation(), Quaternion::identity());
  }
}

TEST_F(Rig, MagnitudeWrittenDuringARunningShakeWhichIsNotRestarted) {
  cm->Shake(0);
  Run(3 * kFrame);
  cm->Shake(0.3f);
  EXPECT_EQ(cm->ShakeData.PositionMagnitude, 0.3f);
  e.Tick(kFrame);
  // The old magnitude was 0.1, so a value above 0.15 can only come from the 0.3 just written.
  EXPECT_GT(cm->m_PositionShakeMagnitude, 0.15f) << "the running shake reads its record live";
  // Four frames of at most 14 have passed, which leaves no more than 10.
  EXPECT_LE(RunShake(e, *cm), 11) << "the shake was not restarted";
}

// The switch is read when a shake is requested and again while one runs, so clearing it refuses
// new shakes and also ends the current one.
TEST_F(Rig, ShakeSwitchAndDeactivation) {
  cm->IsShakeAllowed = false;
  cm->Shake(0);
  EXPECT_FALSE(cm->IsShaking());

  cm->IsShakeAllowed = true;
  cm->Shake(0);
  Run(2 * kFrame);
  cm->IsShakeAllowed = false;
  EXPECT_EQ(RunShake(e, *cm), 2) << "ends at the next check, then one settling frame";
  EXPECT_EQ(camera->transform().localPosition(), Vector3::zero());

  // A shake cut short by deactivation must not block later shakes.
  cm->IsShakeAllowed = true;
  cm->Shake(0);
  cm->gameObject().SetActive(false);
  cm->gameObject().SetActive(true);
  EXPECT_FALSE(cm->IsShaking());
  cm->Shake(0);
  EXPECT_TRUE(cm->IsShaking());
}

TEST_F(Rig, ForeignShakeRecordWithDelayInGameTime) {
  CameraShakeData strong;
  strong.Delay = 0.1f;
  strong.PositionMagnitude = 1;
  // A constant curve holds the strength at 1, so the magnitude can be compared exactly at any
  // moment of the shake.
  strong.EaseCurve = AnimationCurve::Constant(0, 1, 1);
  camera->transform().setLocalPosition({0, 0, 2});  // a zoom offset, discarded by the shake
  cm->DoShakeRoutine(strong, 0);
  EXPECT_EQ(cm->ShakeData.PositionMagnitude, 0.1f);
  Time::setTimeScale(0);
  Run(0.5f);
  EXPECT_EQ(camera->transform().localPosition(), (Vector3{0, 0, 2})) << "the delay waits in game time";
  Time::setTimeScale(1);
  Run(0.1f);
  EXPECT_EQ(cm->m_PositionShakeMagnitude, 1);
  RunShake(e, *cm);
  EXPECT_EQ(camera->transform().localPosition(), Vector3::zero());
}

TEST_F(Rig, StaleStoredPoseListIsWarnedAboutNotACrash) {
  e.DestroyImmediate(&cm->gameObject());
  // Tweens outlive the manager that started them. Without this, the first rig's Playing tween
  // would go on moving the transforms that the second rig is checked on.
  for (Transform* t : {rotator, hand, zoom}) Tween::Kill(t);
  LogCapture log;
  SceneObject* r = e.CreateObject("rig2");
  r->SetActive(false);
  auto* fresh = r->AddComponent<CameraManager>();
  fresh->CameraDatas = poses;  // stored copy left empty
  fresh->m_Rotator = rotator;
  fresh->m_Hand = hand;
  fresh->m_Zoom = zoom;
  r->SetActive(true);
  EXPECT_EQ(log.count(LogLevel::Warning, "stored pose list has no pose"), 2);
  Run(1.1f);
  // The empty copy was searched while enabling, so no tween began and the transforms are still at
  // their origins.
  ExpectPose({0, 0, 0}, {0, 0, 0}, 0);
  gm->SetGameState(GameStates::GameOver);  // re-pointed at the asset by now
  Run(0.6f);
  ExpectPose({0, 0, 3}, {30, 0, 0}, -8);
}

TEST(CameraRigData, MissingPoseAssetIsALoggedErrorNotACrash) {
  Engine e;
  LogCapture log;
  SceneObject* g = e.CreateObject("gm");
  g->AddComponent<GameManager>();
  // The object is active, so the manager is enabled inside AddComponent, before a pose asset could
  // be assigned. The tick and the deactivation that follow must work on a manager whose enabling
  // failed.
  auto* cm = e.CreateObject("rig")->AddComponent<CameraManager>();
  EXPECT_EQ(log.count(LogLevel::Error, "OnEnabled of CameraManager"), 1);
  e.Tick(kFrame);
  cm->gameObject().SetActive(false);
}
