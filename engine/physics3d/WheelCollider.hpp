#pragma once
// A wheel of a Rigidbody (the nearest at or above its object): a ray-cast
// suspension under the wheel's position, a tyre that grips forward and
// sideways, a motor and a brake. Several wheels on one body make one vehicle.
//
// The wheel's centre hangs from its position (plus `center`) along the body's
// down axis by up to suspensionDistance; the spring pushes with
// spring x compression (N/m) and the damper resists the compression speed.
// The tyre transmits at most forward stiffness x load forward and sideways
// stiffness x load sideways. motorTorque (N m, positive: forward) drives the
// wheel; brakeTorque (N m, >= 0) stops it and wins over the motor.
// steerAngle is in degrees about the body's up axis, positive to the right.
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class Rigidbody;

struct JointSpring {
  CG_RECORD(JointSpring)
  float spring = 35000;
  float damper = 4500;
};

struct WheelFrictionCurve {
  CG_RECORD(WheelFrictionCurve)
  // Peak friction coefficient times stiffness is the grip.
  float extremumValue = 1;
  float stiffness = 1;
  float grip() const { return extremumValue * stiffness; }
};

class WheelCollider : public Behaviour {
  CG_OBJECT(WheelCollider)
 public:
  Vector3 center;
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction{0.9f, 1};
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;

  ~WheelCollider() override;
  bool isGrounded() const;
  // Spin rate (revolutions per minute), from the ground speed under it.
  float rpm() const;
  // World pose of the wheel: its centre on the suspension and its rotation
  // (body, then steer, then spin about the axle).
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  Rigidbody* attachedRigidbody() const { return body_; }
  // Suspension length now (0: fully compressed, suspensionDistance: extended).
  float suspensionLength() const;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  Rigidbody* body_ = nullptr;
  void* vehicle_ = nullptr;  // PhysicsWorld::Vehicle
  int index_ = -1;
  int32_t slot_ = -1;
  bool warnedNoBody_ = false;
};

}  // namespace eng
