#pragma once
// A 2D body. Its pose is taken from the transform at every physics step when
// the transform moved; dynamic bodies write their simulated pose back.
#include "engine/reflect/EnumNames.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

class b2Body;

namespace eng {

enum class BodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Body2D : public Behaviour {
  CG_OBJECT(Body2D)
 public:
  BodyType2D bodyType = BodyType2D::Dynamic;
  float gravityScale = 1;
  bool simulated = true;

  ~Body2D() override;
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
  BodyType2D builtType_ = BodyType2D::Dynamic;
  float builtGravity_ = 1;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::BodyType2D, {"Dynamic", eng::BodyType2D::Dynamic}, {"Kinematic", eng::BodyType2D::Kinematic}, {"Static", eng::BodyType2D::Static});
