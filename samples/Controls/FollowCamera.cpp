/*
 * Works out a wanted position from the target each frame, moves part of the way there, then turns
 * toward the target from the new place. Goal and LookAtTarget read target unchecked, so Snap and
 * OnFrame return early while it is unset.
 */
#include "samples/Controls/FollowCamera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"

CG_DEFINE_TYPE(FollowCamera, eng::Behaviour, "FollowCamera") {
  b.field("target", &FollowCamera::target);
  b.field("offset", &FollowCamera::offset);
  b.field("lookOffset", &FollowCamera::lookOffset);
  b.field("turnWithTarget", &FollowCamera::turnWithTarget);
  b.field("sharpness", &FollowCamera::sharpness);
  b.field("limitGoal", &FollowCamera::limitGoal);
  b.field("goalMin", &FollowCamera::goalMin);
  b.field("goalMax", &FollowCamera::goalMax);
  b.order(100);
}

eng::Vector3 FollowCamera::Goal() const {
  eng::Vector3 o = offset;
  if (turnWithTarget) {
    // Heading only: a car's pitch and roll on bumps would shake the view.
    eng::Vector3 f = target->forward();
    // Heading in degrees from +z toward +x: forward (0, 0, 1) gives 0, (1, 0, 0) gives 90.
    float yaw = std::atan2(f.x, f.z) * 57.2957795f;
    o = eng::Quaternion::Euler(0, yaw, 0) * offset;
  }
  eng::Vector3 g = target->position() + o;
  if (limitGoal) {
    // std::clamp needs goalMin no greater than goalMax on each axis.
    g.x = std::clamp(g.x, goalMin.x, goalMax.x);
    g.y = std::clamp(g.y, goalMin.y, goalMax.y);
    g.z = std::clamp(g.z, goalMin.z, goalMax.z);
  }
  return g;
}

void FollowCamera::LookAtTarget() {
  eng::Vector3 d = target->position() + lookOffset - transform().position();
  // Within 0.0001 units of the look point there is no usable direction, so the old rotation stays.
  if (d.sqrMagnitude() > 1e-8f) transform().setRotation(eng::Quaternion::LookRotation(d.normalized()));
}

void FollowCamera::Snap() {
  if (!target) return;
  transform().setPosition(Goal());
  LookAtTarget();
}

void FollowCamera::OnFrame() {
  if (!target) return;
  const float dt = eng::Time::deltaTime();
  // Frame-rate independent easing: the same share of the gap closes per second.
  const float k = sharpness <= 0 ? 1.0f : 1.0f - std::exp(-sharpness * dt);
  eng::Vector3 p = transform().position();
  // With sharpness 5 and a 0.02 s frame, k is 1 - exp(-0.1), about 0.095 of the gap.
  transform().setPosition(p + (Goal() - p) * k);
  LookAtTarget();
}
