// The car through the engine: a body on four wheel colliders over a floor,
// driven by held keys in the physics step.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "samples/Controls/CarController.hpp"

namespace {

using eng::Quaternion;
using eng::Vector3;
using eng::WheelCollider;
// Builds a drivable car for every test, then plays it by queuing key events and ticking the engine
// in 1/60 s frames. The key state reaches the controller in its physics step, which writes torque,
// brake and steer to the wheel colliders and copies their poses onto separate visual transforms.
// The tests read both ends: the controller's fields and what arrived at wheels, visuals and body.
// A queued key stays down across later runs until its key-up is queued, so the order of the phases
// inside a test matters.
constexpr float kDt = 1.0f / 60;

// The log capture is declared before the engine, so it is constructed first and destroyed last and
// outlives whatever the engine logs while shutting down. The raw pointers refer to objects that
// the engine created.
struct Car : ::testing::Test {
  eng::LogCapture log;
  eng::Engine e;
  eng::InputSystem* in = nullptr;
  CarController* car = nullptr;
  eng::Rigidbody* body = nullptr;
  WheelCollider* wheels[4] = {};        // FL, FR, RL, RR
  // Shares its index with wheels: visuals[i] is the transform that must end up at the pose of
  // wheels[i].
  eng::Transform* visuals[4] = {};

  void SetUp() override {
    in = &e.System<eng::InputSystem>();
    auto* floor = e.CreateObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    // A box 1 unit high centred at y -0.5 puts the floor's surface at y 0.
    floor->AddComponent<eng::BoxCollider>()->size = {200, 1, 200};
    auto* root = e.CreateObject("Car");
    root->transform().setPosition({0, 1, 0});
    root->AddComponent<eng::BoxCollider>()->size = {1.8f, 0.5f, 4};
    body = root->AddComponent<eng::Rigidbody>();
    body->mass = 1200;
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    // Local to the car root, with +z as the front: the pair at z 1.35 steers and drives, the pair
    // at -1.35 does neither.
    const Vector3 at[4] = {{-0.9f, -0.15f, 1.35f}, {0.9f, -0.15f, 1.35f}, {-0.9f, -0.15f, -1.35f}, {0.9f, -0.15f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
      auto* w = e.CreateObject(std::string("Wheel ") + names[i], &root->transform());
      w->transform().setLocalPosition(at[i]);
      wheels[i] = w->AddComponent<WheelCollider>();
      wheels[i]->radius = 0.38f;
      // The visual is a sibling of its wheel, not a child, so it follows the wheel only if the
      // controller copies the pose.
      visuals[i] = &e.CreateObject(std::string("Visual ") + names[i], &root->transform())->transform();
    }
    car = root->AddComponent<CarController>();
    car->motorForce = 600;
    car->breakForce = 3000;
    car->maxSteerAngle = 25;
    car->frontLeftWheelCollider = wheels[0];
    car->frontRightWheelCollider = wheels[1];
    car->rearLeftWheelCollider = wheels[2];
    car->rearRightWheelCollider = wheels[3];
    car->frontLeftWheelTransform = visuals[0];
    car->frontRightWheeTransform = visuals[1];
    car->rearLeftWheelTransform = visuals[2];
    car->rearRightWheelTransform = visuals[3];
  }
  // The frame count is cut to a whole number: Run(1.5f) gives 90 ticks, and less than 1/60 s gives
  // none.
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) e.Tick(kDt);
  }
  static void Pose(const WheelCollider* w, Vector3& p, Quaternion& q) { w->GetWorldPose(p, q); }
};

TEST_F(Car, BrakingKeepsTheMotorTorqueOfTheFrontWheels) {
  // Lets the car drop from y 1 and settle on its wheels before any key is held.
  Run(1);
  in->QueueKeyDown("up");
  in->QueueKeyDown("space");
  Run(1);
  ASSERT_GT(car->verticalInput, 0.9f);
  EXPECT_TRUE(car->isBreaking);
  EXPECT_FLOAT_EQ(car->currentbreakForce, 3000);
  // Compared through verticalInput instead of a plain 600, since the axis need not have reached
  // exactly 1.
  EXPECT_FLOAT_EQ(wheels[0]->motorTorque, car->verticalInput * 600);
  EXPECT_FLOAT_EQ(wheels[1]->motorTorque, car->verticalInput * 600);
  EXPECT_EQ(wheels[2]->motorTorque, 0);  // front-wheel drive
  EXPECT_EQ(wheels[3]->motorTorque, 0);
  for (auto* w : wheels) EXPECT_FLOAT_EQ(w->brakeTorque, 3000);
  EXPECT_LT(body->velocity().magnitude(), 0.2f);  // the brake wins
  // The up key is still held, so from here the motor torque works without the brake.
  in->QueueKeyUp("space");
  Run(2);
  EXPECT_FALSE(car->isBreaking);
  for (auto* w : wheels) EXPECT_EQ(w->brakeTorque, 0);
  EXPECT_GT(body->position().z, 1.5f);  // drives forward
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

TEST_F(Car, SteersTheFrontPairOnlyAndTurns) {
  Run(1);
  in->QueueKeyDown("up");
  Run(1.5f);
  in->QueueKeyDown("right");
  Run(1.5f);
  EXPECT_NEAR(car->horizontalInput, 1, 1e-4f);
  EXPECT_FLOAT_EQ(car->currentSteerAngle, 25);
  EXPECT_FLOAT_EQ(wheels[0]->steerAngle, 25);
  EXPECT_FLOAT_EQ(wheels[1]->steerAngle, 25);
  EXPECT_EQ(wheels[2]->steerAngle, 0);
  EXPECT_EQ(wheels[3]->steerAngle, 0);
  EXPECT_GT(body->position().x, 0.5f);  // to the right
  // The front visuals show the steer, the rear ones do not.
  const Vector3 bodyRight = body->rotation() * Vector3::right();
  const Vector3 frontAxle = visuals[0]->rotation() * Vector3::right();
  const Vector3 rearAxle = visuals[2]->rotation() * Vector3::right();
  // The axle direction ignores the wheel's rolling, so this sees steer alone. A 25 degree steer
  // gives a dot of about 0.906, below cos 20 = 0.940.
  EXPECT_LT(Vector3::Dot(frontAxle, bodyRight), std::cos(20.0f * 3.14159265f / 180));
  EXPECT_GT(Vector3::Dot(rearAxle, bodyRight), 0.999f);
}

TEST_F(Car, EveryVisualTakesItsWheelsPoseWhichSpinsWhileDriving) {
  in->QueueKeyDown("up");
  Run(1.5f);
  // Copies the poses once more by hand, so the visuals and GetWorldPose are compared for the same
  // state of the wheels.
  car->OnPhysicsStep();
  for (int i = 0; i < 4; ++i) {
    Vector3 p;
    Quaternion q;
    Pose(wheels[i], p, q);
    EXPECT_LT((visuals[i]->position() - p).magnitude(), 1e-4f) << i;
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_GT(std::fabs(Quaternion::Dot(visuals[i]->rotation(), q)), 1 - 1e-5f) << i;
  }
  // The local rotation leaves out the body's own turning, so a change here comes from the wheel.
  const Quaternion before = visuals[2]->localRotation();
  Run(0.2f);
  EXPECT_LT(std::fabs(Quaternion::Dot(visuals[2]->localRotation(), before)), 0.9999f);  // it rolls
}

TEST_F(Car, PosesAreCopiedFrontLeftFrontRightRearRightRearLeft) {
  Run(0.5f);
  // One shared visual: each copy overwrites the one before, so it ends at the last wheel's pose.
  struct Case {
    int shared[2];  // the two slots given the same visual
    int last;       // the wheel copied later
  };
  // The pairs chain into one order: 0 before 1, 1 before 3, 3 before 2.
  const Case cases[] = {{{0, 1}, 1}, {{1, 3}, 3}, {{3, 2}, 2}, {{0, 2}, 2}};
  for (const Case& c : cases) {
    eng::Transform* t = visuals[c.shared[0]];
    eng::Ref<eng::Transform>* slots[4] = {&car->frontLeftWheelTransform, &car->frontRightWheeTransform,
                                          &car->rearLeftWheelTransform, &car->rearRightWheelTransform};
    *slots[c.shared[0]] = t;
    *slots[c.shared[1]] = t;
    car->OnPhysicsStep();
    Vector3 p;
    Quaternion q;
    Pose(wheels[c.last], p, q);
    EXPECT_LT((t->position() - p).magnitude(), 1e-4f) << c.shared[0] << "," << c.shared[1];
    // Gives every slot its own visual back, or the next case would start with two slots still
    // shared.
    for (int i = 0; i < 4; ++i) *slots[i] = visuals[i];
  }
}

TEST_F(Car, ReadsTheInputOnlyInPhysicsSteps) {
  e.Tick(0.02f);  // the first step
  in->QueueKeyDown("up");
  e.Tick(0.005f);  // a frame without a physics step
  EXPECT_GT(eng::Input::GetAxis("Vertical"), 0);
  EXPECT_EQ(car->verticalInput, 0);
  EXPECT_EQ(wheels[0]->motorTorque, 0);
  // Brings the time since the first step to 5 x 0.005 = 0.025 s, enough for another physics step
  // to fall in.
  for (int i = 0; i < 4; ++i) e.Tick(0.005f);
  EXPECT_GT(car->verticalInput, 0);
  EXPECT_FLOAT_EQ(wheels[0]->motorTorque, car->verticalInput * 600);
}

TEST_F(Car, ThePreviewDrawsEachWheelItHasAndPlayDrawsNone) {
  using Kind = eng::DebugShape::Kind;
  auto spheres = [] {
    std::vector<eng::DebugShape> out;
    for (const auto& s : eng::DebugDraw::Shapes())
      if (s.kind == Kind::WireSphere) out.push_back(s);
    return out;
  };
  e.PreviewFrame();
  ASSERT_EQ(spheres().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    Vector3 p;
    Quaternion q;
    Pose(wheels[i], p, q);
    EXPECT_LT((spheres()[i].a - p).magnitude(), 1e-4f) << i;
    EXPECT_FLOAT_EQ(spheres()[i].b.x, 0.38f);
  }
  // An empty wheel slot must be skipped without an error while the other three are still drawn.
  car->rearLeftWheelCollider = nullptr;
  e.PreviewFrame();
  EXPECT_EQ(spheres().size(), 3u);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
  // Drops the spheres left by the preview, so whatever is in the list after the run was drawn
  // during play.
  eng::DebugDraw::Clear();
  car->rearLeftWheelCollider = wheels[2];
  Run(0.1f);
  EXPECT_TRUE(eng::DebugDraw::Shapes().empty());
}

}  // namespace
