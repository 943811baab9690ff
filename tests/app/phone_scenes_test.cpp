// The car and the playground on a notch phone: every text and every UI
// element that takes a touch lies inside the safe area, upright and turned,
// and the car drives on the touch pad alone (two fingers at once).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/runner/GameRunner.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "engine/platform/DeviceProfile.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "helpers/Helpers/CanvasHelper.hpp"
#include "samples/Controls/CourseCheckpoints.hpp"
#include "tests/app/InProcessRun.hpp"
#include "tests/app/SafeAreaRule.hpp"

namespace {

using SorvelLibrary::Helpers::CanvasHelper;

struct PhoneScene : ::testing::TestWithParam<const char*> {
  eng::LogCapture log;
  std::unique_ptr<eng::Engine> e;

  void SetUp() override {
    CanvasHelper::ResetStaticState();
    const std::string assets = std::string(CG_SOURCE_DIR) + "/assets";
    ASSERT_TRUE(eng::Project::Current().Load(assets + "/project.json"));
    eng::Device::Use(*eng::ParseDeviceProfile("phone-notch"));
    e = std::make_unique<eng::Engine>();
    eng::Project::Current().Apply(*e);
    eng::InstallSceneFileLoader(*e);
    ASSERT_TRUE(e->LoadSceneFileNow(std::string("scenes/") + GetParam() + ".scene.json", 0));
  }
  void TearDown() override {
    e.reset();
    CanvasHelper::ResetStaticState();
    eng::Device::Clear();
    eng::Screen::SetSize(720, 1280);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e->Tick(1.0f / 60);
  }
};

TEST_P(PhoneScene, TextsAndTouchTargetsStayInsideTheSafeAreaUprightAndTurned) {
  // What shows only later (the checkpoint text, the finish panel) is checked too.
  if (auto* run = e->FindObjectOfType<CourseCheckpoints>()) {
    run->label->gameObject().SetActive(true);
    run->finishPanel->SetActive(true);
  }
  Frames(2);
  ASSERT_FALSE(e->FindObjectsOfType<eng::Graphic>().empty());
  EXPECT_EQ(apptest::OutsideSafeArea(*e, 0.5f), std::vector<std::string>{}) << "portrait";
  eng::Device::SetOrientation(eng::ScreenOrientation::LandscapeLeft);
  Frames(2);
  ASSERT_GT(eng::Screen::width(), eng::Screen::height());
  EXPECT_EQ(apptest::OutsideSafeArea(*e, 0.5f), std::vector<std::string>{}) << "landscape";
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

INSTANTIATE_TEST_SUITE_P(CarAndPlayground, PhoneScene, ::testing::Values("car", "playground"));

// The car's pose at the start of each frame of a headless run.
struct Pose {
  eng::Vector3 position, forward;
};

std::vector<Pose> DriveCar(const std::vector<std::string>& extra) {
  std::vector<Pose> poses;
  colorgame::RunHooks hooks;
  hooks.beforeFrame = [&](uint64_t) {
    eng::SceneObject* car = eng::Engine::Current().Find("Car");
    if (car) poses.push_back({car->transform().position(), car->transform().forward()});
  };
  std::vector<std::string> args{"--headless", "--scene", "car", "--dt", "0.05"};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto r = apptest::Colorgame(args, &hooks);
  EXPECT_EQ(r.code, 0) << r.err;
  return poses;
}

TEST(CarOnTouch, OneFingerOnGasDrivesASecondOnTheStickSteersAndBrakeStops) {
  const std::string script = std::string(CG_SOURCE_DIR) + "/assets/scenes/car_touch.input.txt";
  const auto poses = DriveCar({"--size", "360x640", "--seconds", "7", "--input", script});
  ASSERT_GE(poses.size(), 130u);
  auto at = [&](double s) { return poses.at(static_cast<size_t>(s / 0.05)); };
  const Pose start = at(0.4), straight = at(2.0), turned = at(3.6), braked = at(6.5), still = at(6.95);
  // Gas alone: straight up the start straight.
  EXPECT_GT(straight.position.z - start.position.z, 1.5f);
  EXPECT_NEAR(straight.position.x, start.position.x, 0.2f);
  // With the stick pushed right as well: it turns right (+x) and keeps going.
  EXPECT_GT(turned.forward.x, 0.15f);
  EXPECT_GT(turned.position.z, straight.position.z + 1);
  // The Brake pedal stops it.
  EXPECT_LT(eng::Vector3::Distance(braked.position, still.position), 0.05f);
  // Without the script nothing moves it.
  const auto idle = DriveCar({"--size", "360x640", "--seconds", "3"});
  ASSERT_GE(idle.size(), 50u);
  EXPECT_LT(std::fabs(idle.back().position.z - idle.at(8).position.z), 0.1f);
}

}  // namespace
