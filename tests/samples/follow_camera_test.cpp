// The demos' chase camera: framed on the first frame, easing after a moving
// target, and turning with the target's heading only.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "samples/Controls/FollowCamera.hpp"

namespace {

using eng::Quaternion;
using eng::Vector3;

struct Follow : ::testing::Test {
  eng::Engine e;
  eng::Transform* target = nullptr;
  FollowCamera* cam = nullptr;
  void SetUp() override {
    target = &e.CreateObject("Target")->transform();
    target->setPosition({2, 0, 3});
    cam = e.CreateObject("Camera")->AddComponent<FollowCamera>();
    cam->target = target;
    cam->offset = {0, 4, -6};
    cam->lookOffset = {0, 1, 0};
  }
  Vector3 pos() const { return cam->transform().position(); }
};

TEST_F(Follow, StartsFramedThenEasesAfterTheTargetAndLooksAtIt) {
  e.Tick(1.0f / 60);
  EXPECT_LT((pos() - Vector3{2, 4, -3}).magnitude(), 1e-4f);
  target->setPosition({2, 0, 13});
  e.Tick(1.0f / 60);
  const float moved = pos().z - (-3);
  EXPECT_GT(moved, 0.1f);
  EXPECT_LT(moved, 2.0f);  // eased, not snapped
  for (int i = 0; i < 180; ++i) e.Tick(1.0f / 60);
  EXPECT_LT((pos() - Vector3{2, 4, 7}).magnitude(), 0.01f);
  const Vector3 look = (Vector3{2, 1, 13} - pos()).normalized();
  EXPECT_GT(Vector3::Dot(cam->transform().forward(), look), 0.9999f);
}

TEST_F(Follow, TurnsWithTheTargetsHeadingButNotItsPitchOrRoll) {
  cam->turnWithTarget = true;
  cam->sharpness = 0;  // snaps
  target->setRotation(Quaternion::Euler(15, 90, 10));  // facing +x, tipped
  e.Tick(1.0f / 60);
  e.Tick(1.0f / 60);
  // Behind a target facing +x is -x; the height stays the offset's.
  EXPECT_LT((pos() - Vector3{2 - 6, 4, 3}).magnitude(), 1e-3f);
}

}  // namespace
