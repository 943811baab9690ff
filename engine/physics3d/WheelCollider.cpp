/*
 * Reads back the state of one wheel inside a Bullet ray-cast vehicle: contact, spin rate,
 * suspension length and drawn pose. The link is the pair vehicle_ and index_, which nothing here
 * sets; PhysicsWorld gets the wheel when it is enabled and gives it up when disabled. Each query
 * first asks VehicleOf and has a resting answer when there is no vehicle. Torques, steering and
 * friction are registered as fields here but not applied.
 */
#include "engine/physics3d/WheelCollider.hpp"

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <cmath>

#include "engine/math/MathUtil.hpp"
#include "engine/physics3d/BulletConvert.hpp"
#include "engine/physics3d/PhysicsLimits.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

CG_DEFINE_TYPE(JointSpring, void, "JointSpring") {
  b.bounded("spring", &JointSpring::spring, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("damper", &JointSpring::damper, -physics::kMaxAmount, physics::kMaxAmount);
}
CG_DEFINE_TYPE(WheelFrictionCurve, void, "WheelFrictionCurve") {
  b.bounded("extremumValue", &WheelFrictionCurve::extremumValue, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("stiffness", &WheelFrictionCurve::stiffness, -physics::kMaxAmount, physics::kMaxAmount);
}
CG_DEFINE_TYPE(WheelCollider, Behaviour, "WheelCollider") {
  b.bounded("center", &WheelCollider::center, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("radius", &WheelCollider::radius, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("suspensionDistance", &WheelCollider::suspensionDistance, -physics::kMaxSize, physics::kMaxSize);
  b.field("suspensionSpring", &WheelCollider::suspensionSpring);
  b.field("forwardFriction", &WheelCollider::forwardFriction);
  b.field("sidewaysFriction", &WheelCollider::sidewaysFriction);
  b.bounded("motorTorque", &WheelCollider::motorTorque, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("brakeTorque", &WheelCollider::brakeTorque, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("steerAngle", &WheelCollider::steerAngle, -physics::kMaxAmount, physics::kMaxAmount);
}

// The vehicle's Bullet object, when the wheel is on one.
static btRaycastVehicle* VehicleOf(const WheelCollider&, void* vehicle, int index) {
  // An unattached wheel has index -1, which must not reach getWheelInfo; callers therefore test
  // only the returned pointer before they use index_.
  return vehicle && index >= 0 ? PhysicsWorld::VehicleObject(vehicle) : nullptr;
}

WheelCollider::~WheelCollider() {
  // slot_ starts at -1, and a wheel still at that value has nothing to take out of the world.
  if (slot_ >= 0)
    if (auto* w = PhysicsWorld::Find()) w->RemoveWheel(*this);
}

void WheelCollider::OnEnabled() { PhysicsWorld::Get().AddWheel(*this); }
void WheelCollider::OnDisabled() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveWheel(*this);
}

bool WheelCollider::isGrounded() const {
  btRaycastVehicle* v = VehicleOf(*this, vehicle_, index_);
  return v && v->getWheelInfo(index_).m_raycastInfo.m_isInContact;
}

float WheelCollider::rpm() const {
  btRaycastVehicle* v = VehicleOf(*this, vehicle_, index_);
  auto* w = PhysicsWorld::Find();
  if (!v || !w || w->stepLength() <= 0) return 0;
  // Radians turned in the last step, made into turns per minute: 0.2 pi in a step of 0.02 s is 10
  // pi rad/s, or 300 rpm.
  return v->getWheelInfo(index_).m_deltaRotation / w->stepLength() * 60.0f / (2 * math::PI);
}

float WheelCollider::suspensionLength() const {
  btRaycastVehicle* v = VehicleOf(*this, vehicle_, index_);
  return v ? v->getWheelInfo(index_).m_raycastInfo.m_suspensionLength : suspensionDistance;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  btRaycastVehicle* v = VehicleOf(*this, vehicle_, index_);
  if (!v || !body_ || !body_->body()) {
    // Without a vehicle the wheel sits at its own centre point, with no suspension drop, steer or
    // spin.
    position = transform().TransformPoint(center);
    rotation = transform().rotation();
    return;
  }
  // Bullet's pose update also clears the wheel's contact state (which the
  // next step's motor and brake read): keep it.
  btWheelInfo& info = v->getWheelInfo(index_);
  const btWheelInfo::RaycastInfo keep = info.m_raycastInfo;
  // False makes Bullet use the body's own transform and not the motion state's, which matches the
  // simulated pose read below.
  v->updateWheelTransform(index_, false);
  info.m_raycastInfo = keep;
  const btTransform& wheel = info.m_worldTransform;
  // Relative to the simulated chassis, then placed on the chassis as drawn
  // (its transform may be interpolated between steps).
  btTransform chassis = bt::T(body_->position(), body_->rotation());
  // With the simulated chassis at x = 10, its wheel at 11 and the chassis drawn at 9.8, the wheel
  // is drawn at 10.8, so it does not jitter against the body.
  btTransform local = chassis.inverse() * wheel;
  const Transform& bt = body_->transform();
  btTransform drawn = bt::T(bt.position(), bt.rotation()) * local;
  position = bt::V(drawn.getOrigin());
  rotation = bt::Q(drawn.getRotation()).normalized();
}

}  // namespace eng
