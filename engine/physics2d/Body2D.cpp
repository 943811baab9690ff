/*
 * Ties a component to a Box2D body that exists only while the component is registered with the
 * physics world. Enabling creates the body and disabling destroys it; in between, velocities pass
 * straight through, with angular ones converted between degrees and radians. Without a body, reads
 * give zero and writes are dropped.
 */
#include "engine/physics2d/Body2D.hpp"

#include <box2d/box2d.h>

#include "engine/math/MathUtil.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(Body2D, Behaviour, "Body2D") {
  b.field("bodyType", &Body2D::bodyType);
  b.field("gravityScale", &Body2D::gravityScale);
  b.field("simulated", &Body2D::simulated);
}

Vector2 Body2D::velocity() const {
  if (!body_) return {};
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}
void Body2D::setVelocity(Vector2 v) {
  if (body_) body_->SetLinearVelocity({v.x, v.y});
}
float Body2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * math::Rad2Deg : 0.0f; }
void Body2D::setAngularVelocity(float d) {
  if (body_) body_->SetAngularVelocity(d * math::Deg2Rad);
}

Body2D::~Body2D() {
  // The world's destructor clears body_, so a component that outlives its world skips the removal.
  if (body_)
    if (auto* w = Physics2DWorld::Find(this)) w->RemoveBody(*this);
}

void Body2D::OnEnabled() { Physics2DWorld::Get(this).AddBody(*this); }
void Body2D::OnDisabled() {
  if (auto* w = Physics2DWorld::Find(this)) w->RemoveBody(*this);
}

}  // namespace eng
