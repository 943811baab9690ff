/*
 * Each call to Refresh takes a new pose from target: first the position, then the rotation. The
 * order matters with lookAt, because the direction to the looked-at point depends on where this
 * object now stands.
 */
#include "samples/Runner/TransformFollower.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(TransformFollower, eng::Behaviour, "TransformFollower") {
  b.field("target", &TransformFollower::target, eng::kSerializeField);
  b.field("targetLookAt", &TransformFollower::targetLookAt, eng::kSerializeField);
  b.field("offsetPosition", &TransformFollower::offsetPosition, eng::kSerializeField);
  b.field("offsetRotation", &TransformFollower::offsetRotation, eng::kSerializeField);
  b.field("offsetPositionSpace", &TransformFollower::offsetPositionSpace, eng::kSerializeField);
  b.field("lookAt", &TransformFollower::lookAt, eng::kSerializeField);
}

void TransformFollower::Refresh() {
  if (!target) {
    eng::Log::Warning("Missing target ref ! [TransformFollower on '" + gameObject().name() + "']");
    return;
  }
  // In Self space the offset turns with the target: for an unscaled target at (10, 0, 0) with yaw
  // 90, (0, 0, -5) lands at (5, 0, 0), otherwise at (10, 0, -5).
  if (offsetPositionSpace == Space::Self)
    transform().setPosition(target->TransformPoint(offsetPosition));
  else
    transform().setPosition(target->position() + offsetPosition);
  // offsetRotation shifts the point looked at, in world units, and is not an angle. targetLookAt
  // is needed only in this branch.
  if (lookAt)
    transform().LookAt(targetLookAt->position() + offsetRotation);
  else
    transform().setRotation(target->rotation());
}
