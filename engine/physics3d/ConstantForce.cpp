/*
 * Looks the Rigidbody up afresh at each physics step and hands it the four reflected vectors, so a
 * body added or removed later is noticed and a missing one just skips the step.
 */
#include "engine/physics3d/ConstantForce.hpp"

#include "engine/physics3d/Rigidbody.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(ConstantForce, Behaviour, "ConstantForce") {
  b.field("force", &ConstantForce::force);
  b.field("relativeForce", &ConstantForce::relativeForce);
  b.field("torque", &ConstantForce::torque);
  b.field("relativeTorque", &ConstantForce::relativeTorque);
}

void ConstantForce::OnPhysicsStep() {
  auto* rb = GetComponent<Rigidbody>();
  if (!rb) return;
  rb->AddForce(force);
  rb->AddRelativeForce(relativeForce);
  rb->AddTorque(torque);
  rb->AddRelativeTorque(relativeTorque);
}

}  // namespace eng
