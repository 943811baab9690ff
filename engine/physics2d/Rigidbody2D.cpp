/*
 * Ties a 2D body component's enabled time to its place in the physics world and passes velocities
 * through to Box2D. While there is no body, reads give zero and writes are dropped, so a velocity
 * set then is not kept.
 */
#include "engine/physics2d/Rigidbody2D.hpp"

#include <box2d/box2d.h>

#include "engine/math/MathUtil.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Rigidbody2D, Behaviour, "Rigidbody2D") {
  b.field("bodyType", &Rigidbody2D::bodyType);
  b.field("gravityScale", &Rigidbody2D::gravityScale);
  b.field("simulated", &Rigidbody2D::simulated);
}

Vector2 Rigidbody2D::velocity() const {
  if (!body_) return {};
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}
void Rigidbody2D::setVelocity(Vector2 v) {
  if (body_) body_->SetLinearVelocity({v.x, v.y});
}
// Box2D works in radians per second, so pi reads as 180 here.
float Rigidbody2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * math::Rad2Deg : 0.0f; }
void Rigidbody2D::setAngularVelocity(float d) {
  if (body_) body_->SetAngularVelocity(d * math::Deg2Rad);
}

Rigidbody2D::~Rigidbody2D() {
  if (body_)
    if (auto* w = Physics2DWorld::Find()) w->RemoveBody(*this);
}

void Rigidbody2D::OnEnabled() { Physics2DWorld::Get().AddBody(*this); }
void Rigidbody2D::OnDisabled() {
  // Find does not make a world, so teardown cannot create one.
  if (auto* w = Physics2DWorld::Find()) w->RemoveBody(*this);
}

}  // namespace eng
