#pragma once
// 2D colliders. An enabled collider on an active object has a shape in the
// physics world: on the body of the nearest Body2D at or above its
// object, or on a static body of its own.
//
// Contacts: when two colliders begin or stop overlapping, every behaviour on
// both objects gets OnContactBegin / OnContactEnd with the other collider,
// after the physics step - disabled behaviours included (only taps are
// limited to enabled behaviours).
#include "engine/math/Bounds.hpp"
#include "engine/math/Matrix4x4.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

class b2Body;
class b2Fixture;

namespace eng {

class Body2D;
class Physics2DWorld;

class Collider2D : public Behaviour {
  CG_OBJECT(Collider2D)
 public:
  bool isTrigger = false;
  Vector2 offset;

  ~Collider2D() override;
  Body2D* attachedBody() const;
  // Against the transform as it is now.
  virtual bool OverlapPoint(Vector2 worldPoint) const = 0;
  virtual Bounds bounds() const = 0;

  void OnEnabled() override;
  void OnDisabled() override;

  // Physics world bookkeeping.
  b2Fixture* fixture() const { return fixture_; }

 protected:
  friend class Physics2DWorld;
  // World-space circle (centre, radius) of the shape, from the transform now
  // (or from its local-to-world matrix, when the caller has it).
  void worldCircle(Vector2& center, float& radius) const;
  virtual void worldCircle(const Matrix4x4& localToWorld, Vector2& center, float& radius) const = 0;
  // The shape's size field (a circle's radius; < 0: not settled yet). Kept
  // here, with offset, so the physics sync compares them without a virtual call.
  float size_ = -1;

 private:
  b2Body* body_ = nullptr;  // the body the fixture is on
  b2Fixture* fixture_ = nullptr;
  bool ownsBody_ = false;
  bool isTriggerApplied_ = false;
  bool lowProxy_ = false;  // took a reserved low broad-phase id (see Physics2DWorld)
  Vector2 syncedCenter_;
  float syncedRadius_ = -1;
  // What the shape was last built from: the transform's changeCount, offset
  // and size. All equal, the physics sync skips this collider.
  uint64_t syncedCount_ = 0;
  Vector2 syncedOffset_;
  float syncedSize_ = -1;
  int32_t slot_ = -1;
};

class CircleCollider2D : public Collider2D {
  CG_OBJECT(CircleCollider2D)
 public:
  // In local units, scaled by the larger of the transform's x and y scale.
  // A collider added without a size fits its object's sprite: radius = the
  // larger extent of the sprite's local bounds (0.5 without a sprite).
  float radius() const;
  void setRadius(float r) { size_ = r < 0 ? 0 : r; }

  bool OverlapPoint(Vector2 worldPoint) const override;
  Bounds bounds() const override;
  void OnCreate() override;

 protected:
  using Collider2D::worldCircle;
  void worldCircle(const Matrix4x4& localToWorld, Vector2& center, float& radius) const override;

 private:
  float fittedRadius() const;  // size_ < 0: fit to the sprite at creation
};

}  // namespace eng
