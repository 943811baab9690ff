#pragma once
// A 2D body. Its pose is taken from the transform at every physics step when
// the transform moved; dynamic bodies write their simulated pose back.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

class b2Body;

namespace eng {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D : public Behaviour {
  CG_OBJECT(Rigidbody2D)
 public:
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1;
  bool simulated = true;

  ~Rigidbody2D() override;
  Vector2 velocity() const;
  void setVelocity(Vector2 v);
  float angularVelocity() const;  // degrees per second
  void setAngularVelocity(float degPerSec);

  void OnEnabled() override;
  void OnDisabled() override;

  b2Body* body() const { return body_; }

 private:
  friend class Physics2DWorld;
  b2Body* body_ = nullptr;
  Vector2 syncedPos_;
  float syncedAngle_ = 0;
  bool synced_ = false;
  RigidbodyType2D builtType_ = RigidbodyType2D::Dynamic;
  float builtGravity_ = 1;
};

}  // namespace eng
