#pragma once
// A character controller: a vertical capsule moved by code, not by forces.
// Move() sweeps the capsule through the world and slides along what it
// meets: an up pass (step offset, upward motion), a side pass (slopes up to
// slopeLimit are walked up, steeper ones and walls block), a down pass that
// lands on the ground (and keeps a walking character on a slope going down
// instead of letting it fly off) and a ground probe. Every pass is a swept
// test, so no speed passes a wall. Dynamic bodies are not pushed; triggers
// see the controller like any collider.
#include "engine/physics3d/Collider.hpp"

namespace eng {

class PhysicsWorld;

enum CollisionFlags : int { CollisionNone = 0, CollisionSides = 1, CollisionAbove = 2, CollisionBelow = 4 };

class CharacterController : public Collider {
  CG_OBJECT(CharacterController)
 public:
  float radius = 0.5f;
  float height = 2;  // caps included
  float slopeLimit = 45;  // degrees
  float stepOffset = 0.3f;
  // Gap kept between the capsule and what it touches.
  float skinWidth = 0.08f;
  // Moves below this length are ignored.
  float minMoveDistance = 0.001f;

  // Moves by `motion` (world units) now; returns what was touched.
  int Move(Vector3 motion);
  // Move(speed x frame time), plus gravity accumulated while not grounded.
  bool SimpleMove(Vector3 speed);
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // Actual motion of the last Move divided by the frame time.
  Vector3 velocity() const { return velocity_; }
  // Normal of the ground below, when grounded.
  Vector3 groundNormal() const { return groundNormal_; }

 protected:
  void shapeKey(Vector3 scale, float out[6]) const override;
  std::unique_ptr<btCollisionShape> buildShape(const float key[6]) const override;

 private:
  struct Sweep;
  bool sweep(Vector3 from, Vector3 to, Sweep& out) const;
  Vector3 slide(Vector3 pos, Vector3 motion, bool sidePass, float edgeLimitY, int& flags) const;
  bool walkable(Vector3 n) const;
  bool surfaceNormal(Vector3 point, Vector3 awayFromCenter, Vector3& n) const;
  bool surfaceWalkable(Vector3 point, Vector3 awayFromCenter) const;
  float halfHeight() const;
  Vector3 capsuleCenter() const;
  bool grounded_ = false;
  int flags_ = CollisionNone;
  Vector3 velocity_;
  Vector3 groundNormal_{0, 1, 0};
  float fallSpeed_ = 0;
  // The world and layer mask of the Move in progress (its sweeps share one lookup).
  PhysicsWorld* world_ = nullptr;
  int mask_ = 0;
};

}  // namespace eng
