/*
 * Registers colliders with the physics world and works out their world-space circle from the
 * transform. The world reads that circle to build and sync the Box2D shape, while OverlapPoint and
 * bounds compute it afresh, so they follow a moved transform before the next sync. A negative
 * size_ means the radius still has to be fitted to the sprite, which OnCreate settles.
 */
#include "engine/physics2d/Collider2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics2d/Physics2D.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(Collider2D, Behaviour, "Collider2D") {
  b.field("isTrigger", &Collider2D::isTrigger);
  b.field("offset", &Collider2D::offset);
}

CG_DEFINE_TYPE(CircleCollider2D, Collider2D, "CircleCollider2D") { b.field("radius", &CircleCollider2D::size_); }

Body2D* Collider2D::attachedBody() const {
  // A Body2D without a Box2D body, such as a disabled one, is passed over in favour of one further
  // up.
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Body2D>(); rb && rb->body()) return rb;
  return nullptr;
}

// Normally OnDisabled has taken it out of the world already.
Collider2D::~Collider2D() {
  if (slot_ >= 0)
    if (auto* w = Physics2DWorld::Find(this)) w->RemoveCollider(*this);
}

void Collider2D::OnEnabled() { Physics2DWorld::Get(this).AddCollider(*this); }
void Collider2D::OnDisabled() {
  if (auto* w = Physics2DWorld::Find(this)) w->RemoveCollider(*this);
}

// ---------------------------------------------------------------- circle
float CircleCollider2D::fittedRadius() const {
  auto* sr = GetComponent<SpriteRenderer>();
  if (!sr || !sr->sprite) return 0.5f;
  Bounds b = sr->sprite->bounds();
  return std::max(b.extents.x, b.extents.y);
}

float CircleCollider2D::radius() const { return size_ < 0 ? fittedRadius() : size_; }

void CircleCollider2D::OnCreate() {
  // A size that is already set keeps its offset too. Once fitted, the radius is stored, so a later
  // sprite change does not resize the collider.
  if (size_ >= 0) return;
  auto* sr = GetComponent<SpriteRenderer>();
  if (sr && sr->sprite) offset = sr->sprite->bounds().center.xy();
  size_ = fittedRadius();
}

void Collider2D::worldCircle(Vector2& center, float& r) const {
  worldCircle(transform().localToWorldMatrix(), center, r);
}

void CircleCollider2D::worldCircle(const Matrix4x4& m, Vector2& center, float& r) const {
  Vector3 c = m.MultiplyPoint({offset.x, offset.y, 0});
  center = {c.x, c.y};
  // The lengths of the matrix columns are the x and y scales, parents included and unaffected by
  // rotation. Scales 2 and 3 with radius 0.5 give r = 1.5.
  float sx = std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0) + m.at(2, 0) * m.at(2, 0));
  float sy = std::sqrt(m.at(0, 1) * m.at(0, 1) + m.at(1, 1) * m.at(1, 1) + m.at(2, 1) * m.at(2, 1));
  r = radius() * std::max(sx, sy);
}

bool CircleCollider2D::OverlapPoint(Vector2 p) const {
  Vector2 c;
  float r;
  worldCircle(c, r);
  // Points exactly on the edge count as inside.
  return (p - c).sqrMagnitude() <= r * r;
}

Bounds CircleCollider2D::bounds() const {
  Vector2 c;
  float r;
  worldCircle(c, r);
  return Bounds({c.x, c.y, transform().position().z}, {2 * r, 2 * r, 0});
}

}  // namespace eng
