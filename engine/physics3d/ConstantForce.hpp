#pragma once
// Applies its forces and torques to the Rigidbody on its object at every
// physics step (relative ones in the body's own axes). Forces are in newtons
// (mass-dependent), torques in newton metres.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class ConstantForce : public Behaviour {
  CG_OBJECT(ConstantForce)
 public:
  Vector3 force;
  Vector3 relativeForce;
  Vector3 torque;
  Vector3 relativeTorque;
  void OnPhysicsStep() override;
};

}  // namespace eng
