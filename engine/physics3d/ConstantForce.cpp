/*
 * Registers four vectors with reflection and, on each physics step, passes them to the Rigidbody,
 * which is looked up afresh every time, so it may come and go between steps.
 */
#include "engine/physics3d/ConstantForce.hpp"

#include "engine/physics3d/PhysicsLimits.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(ConstantForce, Behaviour, "ConstantForce") {
  b.bounded("force", &ConstantForce::force, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("relativeForce", &ConstantForce::relativeForce, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("torque", &ConstantForce::torque, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("relativeTorque", &ConstantForce::relativeTorque, -physics::kMaxAmount, physics::kMaxAmount);
}

void ConstantForce::OnPhysicsStep() {
  auto* rb = GetComponent<Rigidbody>();
  // Without a body there is nothing to push, and the step is skipped quietly.
  if (!rb) return;
  rb->AddForce(force);
  rb->AddRelativeForce(relativeForce);
  rb->AddTorque(torque);
  rb->AddRelativeTorque(relativeTorque);
}

}  // namespace eng
