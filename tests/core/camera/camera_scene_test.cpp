/*
 * Loads a whole camera rig from scene JSON and checks that object references, poses and the shake
 * curve reach the live components, and that a scene with a faulty curve is refused while the
 * loaded one stays in place.
 */
#include <gtest/gtest.h>

#include "core/camera/CameraManager.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "tests/core/pools/TempAssets.hpp"

using namespace eng;

namespace {
// The curve is inserted as raw JSON, so the good and the bad scene differ in nothing else. Fields
// such as m_Hand hold ids of objects in the same scene. The pose has the manager's initial state,
// so it applies on loading.
std::string RigScene(const std::string& curve) {
  return R"({"name": "rig", "objects": [
    {"id": 1, "name": "gm", "components": [{"type": "GameManager", "initGameState": 1}]},
    {"id": 2, "name": "holder", "children": [
      {"id": 3, "name": "rotator", "children": [
        {"id": 4, "name": "hand", "children": [
          {"id": 5, "name": "zoom", "children": [
            {"id": 6, "name": "cam", "components": [{"type": "Camera"}]}]}]}]}]},
    {"id": 7, "name": "rig", "components": [{"type": "CameraManager",
      "CameraDatas": "resources/poses.asset.json",
      "CameraPositions": [{"StateType": 0, "GameState": 1, "Position": [1, 2, 0], "TweenDuration": 0.5}],
      "GameCamera": 6, "m_Holder": 2, "m_Rotator": 3, "m_Hand": 4, "m_Zoom": 5, "m_Smoothness": 8,
      "ShakeData": {"Durration": 0.5, "EaseCurve": )" +
         curve + R"(}}]}]})";
}
}  // namespace

TEST(CameraRigScene, LoadsPosesAndCurveFromDataAndRejectsABadCurve) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  TempAssets files(e);
  std::filesystem::create_directories(files.dir / "resources");
  files.write("resources/poses.asset.json", R"({"type": "CameraDatas", "fields": {"CameraPositions": [
      {"StateType": 0, "GameState": 1, "Position": [1, 2, 0], "TweenDuration": 0.5}]}})");
  // Slopes of 1 at both ends make the curve a straight line, so it gives 0.25 at 0.25.
  files.write("good.json", RigScene(R"({"keys": [{"time": 0, "value": 0, "outTangent": 1},
                                                 {"time": 1, "value": 1, "inTangent": 1}]})"));
  files.write("bad.json", RigScene(R"({"keys": [{"time": 0}]})"));

  ASSERT_TRUE(e.LoadSceneFileNow("good.json", 0));
  CameraManager* cm = CameraManager::Instance();
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->m_Smoothness, 8);
  EXPECT_NEAR(cm->ShakeData.EaseCurve.Evaluate(0.25f), 0.25f, 1e-6f);
  ASSERT_EQ(cm->CameraPositions().size(), 1u);
  // The scene's copy equals the asset's list, so only the address shows which one is in use.
  EXPECT_EQ(cm->CameraPositions().data(), cm->CameraDatas->CameraPositions.data());
  // 40 frames are about 0.67 s, longer than the 0.5 s tween.
  for (int i = 0; i < 40; ++i) e.Tick(1.0f / 60);
  EXPECT_EQ(e.Find("hand")->transform().localPosition(), (Vector3{1, 2, 0}));

  LogCapture log;
  EXPECT_FALSE(e.LoadSceneFileNow("bad.json", 1));
  EXPECT_EQ(log.count(LogLevel::Error, "bad.json"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "ShakeData.EaseCurve.keys[0]"), 1);
  EXPECT_EQ(CameraManager::Instance(), cm) << "the loaded scene is left as it was";
}
