/*
 * Passes velocities, forces, torques and sleep requests straight to a Bullet body, while enabling
 * and disabling hand the object to PhysicsWorld and take it back. Nothing here builds body_, so
 * the methods cope without one: reads fall back to zero or to the transform, and pushes do
 * nothing. Moves take another path: they only fill the move-target fields, without a Bullet call,
 * for the next step to use.
 */
#include "engine/physics3d/Rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

#include "engine/physics3d/BulletConvert.hpp"
#include "engine/physics3d/PhysicsLimits.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

CG_DEFINE_TYPE(Rigidbody, Behaviour, "Rigidbody") {
  b.bounded("mass", &Rigidbody::mass, 0, physics::kMaxAmount);
  b.bounded("drag", &Rigidbody::drag, 0, physics::kMaxAmount);
  b.bounded("angularDrag", &Rigidbody::angularDrag, 0, physics::kMaxAmount);
  b.field("useGravity", &Rigidbody::useGravity);
  b.field("isKinematic", &Rigidbody::isKinematic);
  b.field("interpolation", &Rigidbody::interpolation);
}

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
  // Find's result is tested because there may be no world left to tell.
  if (body_)
    if (auto* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

void Rigidbody::OnEnabled() { PhysicsWorld::Get().AddBody(*this); }
void Rigidbody::OnDisabled() {
  if (auto* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

Vector3 Rigidbody::velocity() const { return body_ ? bt::V(body_->getLinearVelocity()) : Vector3{}; }
void Rigidbody::setVelocity(Vector3 v) {
  if (!body_ || isKinematic) return;
  body_->setLinearVelocity(bt::V(v));
  // Bullet does not integrate a sleeping body, so without this the new velocity would not move it.
  body_->activate();
}
Vector3 Rigidbody::angularVelocity() const { return body_ ? bt::V(body_->getAngularVelocity()) : Vector3{}; }
void Rigidbody::setAngularVelocity(Vector3 w) {
  if (!body_ || isKinematic) return;
  body_->setAngularVelocity(bt::V(w));
  body_->activate();
}
Vector3 Rigidbody::position() const { return body_ ? currPos_ : transform().position(); }
Quaternion Rigidbody::rotation() const { return body_ ? currRot_ : transform().rotation(); }

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  // The negated test turns away a NaN vector as well as zero, and a zero force does not wake the
  // body.
  if (!body_ || isKinematic || !(f.sqrMagnitude() > 0)) return;
  btRigidBody& b = *body_;
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(bt::V(f)); break;
    // Bullet divides a force by the mass, so multiplying first cancels it: acceleration 3 on mass
    // 2 goes in as force 6.
    case ForceMode::Acceleration: b.applyCentralForce(bt::V(f * mass)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(bt::V(f)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + bt::V(f)); break;
  }
  b.activate();
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  if (!body_ || isKinematic || !(t.sqrMagnitude() > 0)) return;
  btRigidBody& b = *body_;
  // Acceleration and velocity-change torques ignore the inertia: scale by it.
  auto inertiaTimes = [&](Vector3 v) {
    btMatrix3x3 invI = b.getInvInertiaTensorWorld();
    // Bullet keeps the inverse inertia; inverting it back gives the torque whose angular
    // acceleration is v.
    btVector3 x = invI.inverse() * bt::V(v);
    return x;
  };
  switch (mode) {
    case ForceMode::Force: b.applyTorque(bt::V(t)); break;
    case ForceMode::Acceleration: b.applyTorque(inertiaTimes(t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(bt::V(t)); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + bt::V(t)); break;
  }
  b.activate();
}

void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 p, ForceMode mode) {
  if (!body_ || isKinematic) return;
  AddForce(f, mode);
  // The lever arm turns the push into a spin: 2 along x with a force of 3 along y gives a torque
  // of 6 about z.
  AddTorque(Vector3::Cross(p - position(), f), mode);
}

void Rigidbody::MovePosition(Vector3 p) {
  movePos_ = p;
  // A pending target keeps its rotation, so MovePosition and MoveRotation combine in either order.
  if (!hasMoveTarget_ && !moveRotSet_) moveRot_ = rotation();
  hasMoveTarget_ = true;
}
void Rigidbody::MoveRotation(Quaternion q) {
  if (!hasMoveTarget_) movePos_ = position();
  moveRot_ = q.normalized();
  moveRotSet_ = true;
  hasMoveTarget_ = true;
}

bool Rigidbody::IsSleeping() const { return body_ && !isKinematic && !body_->isActive(); }
void Rigidbody::WakeUp() {
  // Forced, because Bullet otherwise ignores activate on a kinematic body.
  if (body_) body_->activate(true);
}
void Rigidbody::Sleep() {
  if (!body_ || isKinematic) return;
  // Cleared first, so that waking does not resume the old motion.
  body_->setLinearVelocity({0, 0, 0});
  body_->setAngularVelocity({0, 0, 0});
  body_->setActivationState(ISLAND_SLEEPING);
}

}  // namespace eng
