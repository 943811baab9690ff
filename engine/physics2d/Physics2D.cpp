#include "engine/physics2d/Physics2D.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/Project.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/render/PickOrder.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

namespace {
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
b2BodyType ToB2(BodyType2D t) {
  switch (t) {
    case BodyType2D::Kinematic:
      return b2_kinematicBody;
    case BodyType2D::Static:
      return b2_staticBody;
    default:
      return b2_dynamicBody;
  }
}
float ZAngle(const Transform& t) { return t.eulerAngles().z * math::Deg2Rad; }
}  // namespace

// Box2D reports contacts from inside the step; they are queued here and
// delivered once the step is over.
struct Physics2DWorld::Listener : b2ContactListener {
  Physics2DWorld* w;
  explicit Listener(Physics2DWorld* world) : w(world) {}
  void BeginContact(b2Contact* c) override {
    w->contacts_.push_back({ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()), true});
  }
  void EndContact(b2Contact* c) override {
    w->contacts_.push_back({ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()), false});
  }
};

Physics2DWorld::Physics2DWorld() : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {
  listener_ = std::make_unique<Listener>(this);
  world_->SetContactListener(listener_.get());
  // Bodies are moved from their transforms; a sleeping body would miss contacts.
  world_->SetAllowSleeping(false);
  // Moving bodies follow their transforms rather than fly fast on their own;
  // the time-of-impact pass would only walk every contact at every step.
  world_->SetContinuousPhysics(false);
  // Box2D checks for an existing contact by walking the contact list of the
  // pair's body with the higher broad-phase id. A growing mask touches
  // thousands of sprites, so its own list must not be the one walked: moving
  // colliders take the low ids held here, and the walk is over the sprite's
  // short list instead.
  b2BodyDef def;
  def.position = {-1e6f, -1e6f};
  reserveBody_ = world_->CreateBody(&def);
  for (int i = 0; i < 64; ++i) reserve_.push_back(makePlaceholder());
}

b2Fixture* Physics2DWorld::makePlaceholder() {
  b2CircleShape shape;
  shape.m_radius = 0.01f;
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.isSensor = true;
  return reserveBody_->CreateFixture(&fd);
}

Physics2DWorld::~Physics2DWorld() {
  for (Collider2D* c : colliders_) c->body_ = nullptr, c->fixture_ = nullptr, c->slot_ = -1;
  for (Body2D* rb : bodies_) rb->body_ = nullptr;
  world_->SetContactListener(nullptr);
}

Physics2DWorld* Physics2DWorld::Find(const Component* c) { return Engine::FindSystemFor<Physics2DWorld>(c); }
Physics2DWorld& Physics2DWorld::Get(const Component* c) {
  Engine* e = Engine::For(c);
  return e ? e->System<Physics2DWorld>() : Engine::Current().System<Physics2DWorld>();
}

Vector2 Physics2DWorld::gravity() const {
  b2Vec2 g = world_->GetGravity();
  return {g.x, g.y};
}
void Physics2DWorld::setGravity(Vector2 g) { world_->SetGravity({g.x, g.y}); }
void Physics2DWorld::setContinuousPhysics(bool on) { world_->SetContinuousPhysics(on); }

// ---------------------------------------------------------------- colliders
void Physics2DWorld::AddCollider(Collider2D& c) {
  if (c.slot_ >= 0) return;
  colliders_.add(c);
  colliderTransforms_.push_back(&c.transform());
  attach(c);
}

void Physics2DWorld::RemoveCollider(Collider2D& c) {
  if (c.slot_ < 0) return;
  detach(c);
  const auto i = static_cast<size_t>(colliders_.remove(c));
  colliderTransforms_[i] = colliderTransforms_.back();
  colliderTransforms_.pop_back();
}

void Physics2DWorld::attach(Collider2D& c) {
  Vector2 center;
  float r;
  c.worldCircle(center, r);
  Body2D* rb = c.attachedBody();
  b2CircleShape shape;
  shape.m_radius = r;
  if (rb) {
    c.body_ = rb->body_;
    c.ownsBody_ = false;
    b2Vec2 local = c.body_->GetLocalPoint({center.x, center.y});
    shape.m_p = local;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = {center.x, center.y};
    c.body_ = world_->CreateBody(&def);
    c.ownsBody_ = true;
  }
  if (rb && c.body_->GetType() != b2_staticBody && !reserve_.empty()) {
    // Freeing a placeholder puts its low id first in line for the new fixture.
    reserveBody_->DestroyFixture(reserve_.back());
    reserve_.pop_back();
    c.lowProxy_ = true;
  }
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.isSensor = c.isTrigger;
  fd.density = 1;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  c.fixture_ = c.body_->CreateFixture(&fd);
  c.isTriggerApplied_ = c.isTrigger;
  c.syncedCenter_ = center;
  c.syncedRadius_ = r;
  c.syncedCount_ = c.transform().changeCount();
  c.syncedOffset_ = c.offset;
  c.syncedSize_ = c.size_;
}

void Physics2DWorld::detach(Collider2D& c) {
  if (!c.body_) return;
  if (c.ownsBody_)
    world_->DestroyBody(c.body_);  // ends its contacts (reported to the listener)
  else if (c.fixture_)
    c.body_->DestroyFixture(c.fixture_);
  c.body_ = nullptr;
  c.fixture_ = nullptr;
  c.ownsBody_ = false;
  if (c.lowProxy_) {
    reserve_.push_back(makePlaceholder());  // takes the freed low id back
    c.lowProxy_ = false;
  }
}

void Physics2DWorld::syncCollider(Collider2D& c, const Matrix4x4& m, uint64_t count) {
  if (!c.fixture_) return;
  if (c.isTriggerApplied_ != c.isTrigger) {
    c.fixture_->SetSensor(c.isTrigger);
    c.isTriggerApplied_ = c.isTrigger;
  }
  c.syncedCount_ = count;
  c.syncedOffset_ = c.offset;
  c.syncedSize_ = c.size_;
  Vector2 center;
  float r;
  c.worldCircle(m, center, r);
  if (center == c.syncedCenter_ && r == c.syncedRadius_) return;
  c.syncedCenter_ = center;
  c.syncedRadius_ = r;
  auto* shape = static_cast<b2CircleShape*>(c.fixture_->GetShape());
  // The shape changes in place: its contacts carry on, and setting the body's
  // transform refreshes its broad-phase proxy now rather than after the step.
  shape->m_radius = r;
  if (c.ownsBody_) {
    shape->m_p.SetZero();
    c.body_->SetTransform({center.x, center.y}, 0);
  } else {
    shape->m_p = c.body_->GetLocalPoint({center.x, center.y});
    if (c.body_->GetType() == b2_dynamicBody) c.body_->ResetMassData();
    c.body_->SetTransform(c.body_->GetPosition(), c.body_->GetAngle());
  }
}

// ---------------------------------------------------------------- bodies
void Physics2DWorld::AddBody(Body2D& rb) {
  if (rb.body_) return;
  const Transform& t = rb.transform();
  Vector3 p = t.position();
  b2BodyDef def;
  def.type = ToB2(rb.bodyType);
  def.position = {p.x, p.y};
  def.angle = ZAngle(t);
  def.gravityScale = rb.gravityScale;
  def.allowSleep = false;
  def.enabled = rb.simulated;
  rb.body_ = world_->CreateBody(&def);
  rb.builtType_ = rb.bodyType;
  rb.builtGravity_ = rb.gravityScale;
  rb.syncedPos_ = {p.x, p.y};
  rb.syncedAngle_ = def.angle;
  rb.synced_ = true;
  bodies_.push_back(&rb);
  // Colliders below now belong on this body.
  auto cols = rb.gameObject().GetComponentsInChildren<Collider2D>();
  for (Collider2D* c : cols)
    if (c->slot_ >= 0 && c->attachedBody() == &rb && c->body_ != rb.body_) {
      detach(*c);
      attach(*c);
    }
}

void Physics2DWorld::RemoveBody(Body2D& rb) {
  if (!rb.body_) return;
  b2Body* body = rb.body_;
  std::vector<Collider2D*> moved;
  for (Collider2D* c : colliders_)
    if (c->body_ == body) {
      detach(*c);
      moved.push_back(c);
    }
  world_->DestroyBody(body);
  rb.body_ = nullptr;
  bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &rb));
  for (Collider2D* c : moved) attach(*c);
}

void Physics2DWorld::syncBody(Body2D& rb) {
  b2Body* b = rb.body_;
  if (rb.builtType_ != rb.bodyType) {
    b->SetType(ToB2(rb.bodyType));
    rb.builtType_ = rb.bodyType;
  }
  if (rb.builtGravity_ != rb.gravityScale) {
    b->SetGravityScale(rb.gravityScale);
    rb.builtGravity_ = rb.gravityScale;
  }
  if (b->IsEnabled() != rb.simulated) b->SetEnabled(rb.simulated);
  const Transform& t = rb.transform();
  Vector3 p = t.position();
  float a = ZAngle(t);
  if (!rb.synced_ || p.x != rb.syncedPos_.x || p.y != rb.syncedPos_.y || a != rb.syncedAngle_) {
    b->SetTransform({p.x, p.y}, a);
    rb.syncedPos_ = {p.x, p.y};
    rb.syncedAngle_ = a;
    rb.synced_ = true;
  }
}

void Physics2DWorld::SyncTransforms() {
  for (Body2D* rb : bodies_) syncBody(*rb);
  // Only colliders whose transform (or an ancestor) changed, or whose own
  // shape fields did, are rebuilt: while a mask grows over a drawing, that is
  // the mask alone. Sprites of a drawing share parents: their parent's change
  // count and matrix are worked out once.
  const Transform* lastParent = nullptr;
  uint64_t parentCount = 0;
  bool haveParentM = false;
  Matrix4x4 parentM;
  // Scattered in memory: the reads for a few colliders ahead are started
  // early so that their misses overlap (the loop is a chain of misses else).
  constexpr size_t kAhead = 8;
  const size_t n = colliders_.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const Collider2D* next = colliders_[i + kAhead];
      __builtin_prefetch(&next->isTrigger);
      __builtin_prefetch(&next->syncedCount_);
      colliderTransforms_[i + kAhead]->PrefetchChangeCount();
    }
    Collider2D* c = colliders_[i];
    const Transform& t = *colliderTransforms_[i];
    const Transform* p = t.parent();
    if (p != lastParent) {
      parentCount = p ? p->changeCount() : 0;
      haveParentM = false;
      lastParent = p;
    }
    const uint64_t count = parentCount + t.localChangeCount();
    if (count == c->syncedCount_ && c->isTriggerApplied_ == c->isTrigger && c->offset == c->syncedOffset_ &&
        c->size_ == c->syncedSize_ && c->syncedSize_ >= 0)
      continue;
    if (!haveParentM) {
      parentM = p ? p->localToWorldMatrix() : Matrix4x4::identity();
      haveParentM = true;
    }
    Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    syncCollider(*c, p ? parentM * local : local, count);
  }
}

// ---------------------------------------------------------------- step
void Physics2DWorld::OnPhysicsWorldStep(Engine& e, float dt) {
  SyncTransforms();
  world_->Step(dt, 8, 3);
  for (Body2D* rb : bodies_) {
    b2Body* b = rb->body_;
    if (b->GetType() != b2_dynamicBody || !b->IsEnabled()) continue;
    b2Vec2 p = b->GetPosition();
    float a = b->GetAngle();
    if (p.x == rb->syncedPos_.x && p.y == rb->syncedPos_.y && a == rb->syncedAngle_) continue;
    Transform& t = rb->transform();
    t.setPosition({p.x, p.y, t.position().z});
    if (a != rb->syncedAngle_) {
      Vector3 eu = t.eulerAngles();
      t.setEulerAngles({eu.x, eu.y, a * math::Rad2Deg});
    }
    rb->syncedPos_ = {p.x, p.y};
    rb->syncedAngle_ = a;
  }
  deliver(e);
}

namespace {
void CallAll(Engine& e, SceneObject& obj, Collider2D& other, bool begin) {
  if (!obj.activeInHierarchy()) return;
  std::vector<Ref<Behaviour>> targets;
  for (auto& c : obj.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->destroyPending()) targets.emplace_back(b);
  Ref<Collider2D> o(other);
  for (auto& r : targets) {
    Behaviour* b = r.get();
    if (!b || !o) continue;
    if (begin)
      e.Guard(*b, "OnContactBegin", [&] { b->OnContactBegin(*o); });
    else
      e.Guard(*b, "OnContactEnd", [&] { b->OnContactEnd(*o); });
  }
}
}  // namespace

void Physics2DWorld::deliver(Engine& e) {
  if (contacts_.empty()) return;
  std::vector<Contact> batch;
  batch.swap(contacts_);
  for (auto& c : batch) {
    if (!c.a || !c.b) continue;
    CallAll(e, c.a->gameObject(), *c.b, c.begin);
    if (c.a && c.b) CallAll(e, c.b->gameObject(), *c.a, c.begin);
  }
}

// ---------------------------------------------------------------- queries
namespace {
struct PointQuery : b2QueryCallback {
  std::vector<Collider2D*> hits;
  bool ReportFixture(b2Fixture* f) override {
    hits.push_back(ColliderOf(f));
    return true;
  }
};

struct Rank {
  Collider2D* c;
  PickOrder key;
  float dist2;
};
}  // namespace

std::vector<Collider2D*> Physics2DWorld::OverlapPointAll(Vector2 p, int layerMask, QueryTriggers triggers) {
  const bool hitTriggers = triggers == QueryTriggers::World ? queriesHitTriggers : triggers == QueryTriggers::Include;
  SyncTransforms();
  PointQuery q;
  b2AABB box;
  box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
  box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
  world_->QueryAABB(&q, box);
  std::vector<Rank> ranks;
  for (Collider2D* c : q.hits) {
    if (!c->isActiveAndEnabled() || (!hitTriggers && c->isTrigger)) continue;
    if (!LayerMask::Contains(layerMask, c->gameObject().layer())) continue;
    if (!c->OverlapPoint(p)) continue;
    Rank r{c, PickOrder::Of(c->gameObject()), 0};
    Vector3 bc = c->bounds().center;
    r.dist2 = (Vector2{bc.x, bc.y} - p).sqrMagnitude();
    ranks.push_back(r);
  }
  std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.dist2 != b.dist2) return a.dist2 < b.dist2;
    return a.c->instanceId() < b.c->instanceId();
  });
  std::vector<Collider2D*> out;
  out.reserve(ranks.size());
  for (auto& r : ranks) out.push_back(r.c);
  return out;
}

Collider2D* Physics2DWorld::OverlapPoint(Vector2 p, int layerMask, QueryTriggers triggers) {
  auto all = OverlapPointAll(p, layerMask, triggers);
  return all.empty() ? nullptr : all.front();
}

Collider2D* Physics2DWorld::TapTarget(Vector2 p) {
  // A reveal mask grown over a trigger has a collider too, but nothing on it
  // listens for taps; it must not hide the trigger.
  for (Collider2D* c : OverlapPointAll(p, LayerMask::kAll, QueryTriggers::Include))
    if (c->gameObject().takesTaps()) return c;
  return nullptr;
}

// ---------------------------------------------------------------- static access
Collider2D* Physics2D::OverlapPoint(Vector2 p, int m) { return Physics2DWorld::Get().OverlapPoint(p, m); }
std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 p, int m) {
  return Physics2DWorld::Get().OverlapPointAll(p, m);
}
Vector2 Physics2D::gravity() { return Physics2DWorld::Get().gravity(); }
void Physics2D::setGravity(Vector2 g) { Physics2DWorld::Get().setGravity(g); }
void Physics2D::SyncTransforms() { Physics2DWorld::Get().SyncTransforms(); }

}  // namespace eng
