#pragma once
// A four-wheel car on wheel colliders, driven in the physics step: the
// "Vertical" axis gives the front wheels motor torque, the "Horizontal" axis
// steers the front pair, and holding space brakes all four wheels (the motor
// keeps its torque while braking; the brake wins in the wheel). Each wheel's
// visual transform then takes its collider's world pose. The optional `pad`
// (on-screen stick and pedals) adds to the axes and brakes as space does.
#include "engine/physics3d/WheelCollider.hpp"
#include "samples/Controls/DrivePad.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

class CarController : public eng::Behaviour {
  CG_OBJECT(CarController)
 public:
  static constexpr const char* HORIZONTAL = "Horizontal";
  static constexpr const char* VERTICAL = "Vertical";

  float horizontalInput = 0;
  float verticalInput = 0;
  float currentSteerAngle = 0;  // state, hidden from the designer
  float currentbreakForce = 0;  // state, hidden from the designer
  bool isBreaking = false;      // state, hidden from the designer

  float motorForce = 0;
  float breakForce = 0;
  float maxSteerAngle = 0;

  eng::Ref<eng::WheelCollider> frontLeftWheelCollider;
  eng::Ref<eng::WheelCollider> frontRightWheelCollider;
  eng::Ref<eng::WheelCollider> rearLeftWheelCollider;
  eng::Ref<eng::WheelCollider> rearRightWheelCollider;

  eng::Ref<eng::Transform> frontLeftWheelTransform;
  eng::Ref<eng::Transform> frontRightWheeTransform;
  eng::Ref<eng::Transform> rearLeftWheelTransform;
  eng::Ref<eng::Transform> rearRightWheelTransform;

  eng::Ref<DrivePad> pad;

  void OnPhysicsStep() override;
  // Preview only: each wheel as a wire circle of its radius on its suspension line.
  void OnDrawGuides() override;

 private:
  void GetInput();
  void HandleMotor();
  void ApplyBreaking();
  void HandleSteering();
  void UpdateWheels();
  static void UpdateSingleWheel(eng::WheelCollider& wheelCollider, eng::Transform& wheelTransform);
};
