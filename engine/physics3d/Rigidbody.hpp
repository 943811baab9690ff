#pragma once
// A 3D rigid body. Its shape is made of the colliders on its object and on
// children without a Rigidbody of their own.
//
// The transform and the body meet at each physics step: a transform moved by
// code since the last step moves (teleports) the body; after the step a
// dynamic body writes its pose back. With interpolation on, the transform
// shows a blend of the last two steps' poses between steps (smooth drawing at
// any frame rate); position() and rotation() read the simulated pose.
#include "engine/reflect/EnumNames.hpp"
#include <memory>
#include <vector>

#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

class btRigidBody;
class btCompoundShape;
class btMotionState;
class btCollisionShape;

namespace eng {

class Collider;
class PhysicsWorld;

enum class ForceMode {
  Force = 0,          // continuous, mass-dependent (N)
  Acceleration = 1,   // continuous, ignores mass
  Impulse = 2,        // instant, mass-dependent (N s)
  VelocityChange = 3  // instant, ignores mass
};

enum class RigidbodyInterpolation { None = 0, Interpolate = 1 };

class Rigidbody : public Behaviour {
  CG_OBJECT(Rigidbody)
 public:
  float mass = 1;
  // Linear and angular damping: the velocity loses drag x dt of itself per
  // second of step (drag 0: none).
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // Moved by its transform (or MovePosition / MoveRotation), pushes dynamic
  // bodies, is not pushed.
  bool isKinematic = false;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::Interpolate;

  Rigidbody();
  ~Rigidbody() override;

  Vector3 velocity() const;
  void setVelocity(Vector3 v);
  // Radians per second, world axes.
  Vector3 angularVelocity() const;
  void setAngularVelocity(Vector3 w);
  // The simulated pose (the transform may show an interpolated one).
  Vector3 position() const;
  Quaternion rotation() const;

  // Continuous modes act over the coming step; instant ones change the velocity now.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  // Kinematic bodies move there over the next step (pushing what is in the
  // way); dynamic bodies are placed there.
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion q);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnabled() override;
  void OnDisabled() override;

  btRigidBody* body() const { return body_.get(); }
  // The solid colliders that make up its shape (child index order).
  const std::vector<Collider*>& colliders() const { return colliders_; }

 private:
  friend class PhysicsWorld;
  friend class Collider;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btMotionState> motion_;  // kinematic bodies report their moves through it
  std::vector<Collider*> colliders_;
  std::vector<std::unique_ptr<btCollisionShape>> retired_;  // replaced shapes, until the rebuild
  bool shapeDirty_ = true;
  // What the body was built with; a change rebuilds it.
  float builtMass_ = -1;
  bool builtKinematic_ = false;
  bool builtGravity_ = true;
  float builtDrag_ = -1, builtAngularDrag_ = -1, builtDt_ = 0;
  // Poses of the last two steps, and what was last put into the transform.
  Vector3 prevPos_, currPos_, writtenPos_;
  Quaternion prevRot_, currRot_, writtenRot_;
  bool hasMoveTarget_ = false;
  Vector3 movePos_;
  Quaternion moveRot_;
  bool moveRotSet_ = false;
  int layerApplied_ = -1;
  bool keepAwake_ = false;  // carries wheels
  int32_t slot_ = -1;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::RigidbodyInterpolation, {"None", eng::RigidbodyInterpolation::None}, {"Interpolate", eng::RigidbodyInterpolation::Interpolate});
