/*
 * Runs the 3D simulation on a Bullet world and carries state between it and the scene. A step
 * pushes component changes into Bullet, refreshes the vehicles, advances the world, writes poses
 * back, compares contacts with the last step's and then delivers events. A collider either lends
 * its shape to a Rigidbody or has a static or kinematic object of its own; attach decides which.
 * Components remember what Bullet was last given in their "applied", "built" and "written" fields,
 * and the sync methods compare against these to find what changed.
 */
#include "engine/physics3d/PhysicsWorld.hpp"

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/MathUtil.hpp"
#include "engine/scene/LayerMask.hpp"
#include "engine/physics3d/BulletConvert.hpp"
#include "engine/physics3d/CharacterController.hpp"
#include "engine/physics3d/PhysicsLimits.hpp"
#include "engine/physics3d/WheelCollider.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

namespace {
// User index of Bullet objects: what the user pointer is.
constexpr int kColliderObject = 1;  // a Collider's own object
constexpr int kBodyObject = 2;      // a Rigidbody's body

// A new contact must come this close before it begins; an existing one ends
// when Bullet drops its last point (past the breaking distance): the gap
// between the two keeps resting contacts from flickering.
constexpr float kTouchDistance = 0.005f;

// A collider's own object answers with the body it rides on, so a trigger and its body count as
// one in LayerFilter. Static colliders and objects with another user index give null.
Rigidbody* BodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyObject) return static_cast<Rigidbody*>(o->getUserPointer());
  if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer())->attachedRigidbody();
  return nullptr;
}

// Searches from the collider's object up to the root. A Rigidbody without a Bullet body is passed
// over; when it gets one, AddBody takes over the colliders below it.
Rigidbody* FindBodyFor(const Collider& c) {
  for (Transform* t = &c.transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->body()) return rb;
  return nullptr;
}

// Kinematic objects count as moving, since just the static flag is tested.
bool Moving(const btCollisionObject* o) { return !o->isStaticObject(); }

bool FinitePose(Vector3 p, Quaternion q) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
         std::isfinite(q.z) && std::isfinite(q.w);
}

// Linear damping per step so that a velocity v loses about drag x v x dt per step.
float Damping(float drag, float dt) {
  if (!(drag > 0) || !(dt > 0)) return 0;  // NaN too
  drag = std::min(drag, 1e9f);
  // Bullet multiplies velocity by (1 - damping)^dt each step, which with this value comes to 1 /
  // (1 + drag x dt). With drag 1 and dt 0.02 the damping is about 0.63 and a step keeps 1 / 1.02,
  // about 98%, of the velocity.
  return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

// Pose of `t` in the frame of (bp, bq), ignoring scale.
void Relative(Vector3 bp, Quaternion bq, Vector3 p, Quaternion q, Vector3& lp, Quaternion& lq) {
  // Undoes the body's pose: an unrotated body at (1, 0, 0) and a shape at (3, 0, 0) give lp = (2,
  // 0, 0). The way back is bp + bq * lp, as syncCollider does it.
  Quaternion inv = Quaternion::Inverse(bq);
  lp = inv * (p - bp);
  lq = inv * q;
}

// Where a collider's shape sits in the world, from transforms.
// A character controller's capsule stays upright, whatever its object's rotation.
void ShapePose(const Collider& c, Vector3& p, Quaternion& q) {
  const Transform& t = c.transform();
  if (dynamic_cast<const CharacterController*>(&c)) {
    q = Quaternion::identity();
    p = t.position() + Vector3::Scale(c.center, t.lossyScale());
    return;
  }
  q = t.rotation();
  // The centre is scaled in local axes before it is turned: centre (0, 1, 0) at scale 2 becomes
  // (0, 2, 0), then follows the rotation.
  p = t.position() + q * Vector3::Scale(c.center, t.lossyScale());
}
}  // namespace

// Broad-phase filter: the layer matrix (through the group and mask bits),
// no pairs between two static objects, none inside one body.
struct LayerFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // A group is the single bit of the object's layer and a mask is that layer's matrix row. Each
    // side must accept the other, so one cleared bit is enough to refuse the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!o0 || !o1) return true;
    if (o0->isStaticObject() && o1->isStaticObject()) return false;
    Rigidbody* b0 = BodyOf(o0);
    // The null test comes first because two colliders without a body both give null and would
    // otherwise pass for parts of one body.
    return !b0 || b0 != BodyOf(o1);
  }
};

struct PhysicsWorld::Impl {
  // The order of members matters: the dispatcher is built from config and the world from the
  // members above it. Destruction runs in reverse, so the world goes first.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  LayerFilter filter;
  // Shape of a body that has no colliders. rebuildBody recognises it by address.
  btEmptyShape empty;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// Wheel rays: everything solid except the vehicle's own body, by its layer.
struct WheelRaycaster : btVehicleRaycaster {
  btDiscreteDynamicsWorld* world;
  const btRigidBody* chassis;
  int mask;
  WheelRaycaster(btDiscreteDynamicsWorld* w, const btRigidBody* c, int m) : world(w), chassis(c), mask(m) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct CB : btCollisionWorld::ClosestRayResultCallback {
      const btRigidBody* self;
      int mask;
      CB(const btVector3& f, const btVector3& t, const btRigidBody* s, int m)
          : ClosestRayResultCallback(f, t), self(s), mask(m) {}
      bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        // Skips the chassis itself and whatever has no contact response, such as triggers, so a
        // wheel does not come to rest on a trigger volume.
        if (o == self || !o->hasContactResponse()) return false;
        if (o->getUserIndex() == kColliderObject && static_cast<Collider*>(o->getUserPointer())->attachedRigidbody() &&
            static_cast<Collider*>(o->getUserPointer())->attachedRigidbody()->body() == self)
          return false;
        // Checks one direction of the layer matrix: the hit object's group against the row of the
        // vehicle's layer.
        return (p->m_collisionFilterGroup & mask) != 0;
      }
    } cb(from, to, chassis, mask);
    world->rayTest(from, to, cb);
    // A null result tells the vehicle that the wheel is in the air.
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body) {
      // Static colliders are plain collision objects; the vehicle wants a body.
      static btRigidBody fixed(0, nullptr, nullptr);
      body = &fixed;
    }
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }
};

struct PhysicsWorld::Vehicle {
  Rigidbody* rb = nullptr;
  // Declared before v and so destroyed after it, because v is built with a raw pointer to this
  // caster.
  std::unique_ptr<WheelRaycaster> caster;
  std::unique_ptr<btRaycastVehicle> v;
  std::vector<WheelCollider*> wheels;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  world_ = &impl_->world;
  world_->setGravity(bt::V(gravity_));
  // Bullet keeps the bare pointer; the filter lives in Impl beside the world that uses it.
  world_->getPairCache()->setOverlapFilterCallback(&impl_->filter);
  // -1 has all 32 bits set, so at the start every layer collides with every other and with itself.
  for (int& m : matrix_) m = -1;
}

PhysicsWorld::~PhysicsWorld() {
  // Actions leave the world before the vehicles are freed and before the bodies they act on are
  // removed.
  for (auto& v : vehicles_) world_->removeAction(v->v.get());
  for (WheelCollider* w : wheels_) w->vehicle_ = nullptr, w->body_ = nullptr, w->slot_ = -1, w->index_ = -1;
  vehicles_.clear();
  for (Collider* c : colliders_) {
    if (c->object_) world_->removeCollisionObject(c->object_.get());
    c->object_.reset();
    c->body_ = nullptr;
    // The components can outlive the world. A slot of -1 makes their later removal, or a
    // Collider's destructor, do nothing.
    c->slot_ = -1;
  }
  for (Rigidbody* rb : bodies_) {
    // Bullet holds raw pointers, so a body leaves the world before it is freed, and the shape and
    // motion state it points at are freed after it.
    world_->removeRigidBody(rb->body_.get());
    rb->body_.reset();
    rb->compound_.reset();
    rb->motion_.reset();
    rb->colliders_.clear();
    rb->slot_ = -1;
  }
}

// For callers that may run while things are being torn down; it gives null instead of requiring an
// engine.
PhysicsWorld* PhysicsWorld::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindSystem<PhysicsWorld>() : nullptr;
}
PhysicsWorld& PhysicsWorld::Get() { return Engine::Current().System<PhysicsWorld>(); }
// Takes the pointer stored in a wheel's vehicle_. It is cast and followed without a check, so it
// must not be null.
btRaycastVehicle* PhysicsWorld::VehicleObject(void* v) { return static_cast<Vehicle*>(v)->v.get(); }

void PhysicsWorld::setGravity(Vector3 g) {
  gravity_ = g;
  world_->setGravity(bt::V(g));
  // The world's own setting does not reach sleeping bodies, so gravity is written to each body,
  // zero for those that opted out, and they are woken to respond to it.
  for (Rigidbody* rb : bodies_) {
    rb->body_->setGravity(rb->useGravity ? bt::V(g) : btVector3(0, 0, 0));
    rb->body_->activate();
  }
}

// ---------------------------------------------------------------- layers
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::Error("Physics::IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
               std::to_string(b));
    return;
  }
  auto set = [&](int x, int y) {
    // Unsigned, so that shifting to bit 31 is well defined. Ignoring layers 0 and 3 clears bit 3
    // in row 0 and bit 0 in row 3; both rows change, which keeps the matrix symmetric.
    unsigned m = static_cast<unsigned>(matrix_[x]);
    m = ignore ? (m & ~(1u << y)) : (m | (1u << y));
    matrix_[x] = static_cast<int>(m);
  };
  set(a, b);
  set(b, a);
  refilterAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // A layer out of range is reported as not ignored.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (static_cast<unsigned>(matrix_[a]) & (1u << b)) == 0;
}

void PhysicsWorld::applyFilter(btCollisionObject& o, int layer) {
  btBroadphaseProxy* p = o.getBroadphaseHandle();
  // Without a broadphase proxy the object is not in the world, and there is no filter to change.
  if (!p) return;
  int l = std::clamp(layer, 0, 31);
  // Layer 5 gives group 32. A layer outside 0..31 is clamped here and wherever else an object is
  // added, so the shift stays valid.
  p->m_collisionFilterGroup = static_cast<int>(1u << l);
  p->m_collisionFilterMask = matrix_[l];
  // Pairs that the new filter forbids go now; new ones come at the next step.
  world_->getPairCache()->cleanProxyFromPairs(p, &impl_->dispatcher);
}

void PhysicsWorld::refilterAll() {
  // Colliders that are part of a body have no object here; they collide on the body's layer, which
  // the second loop refreshes.
  for (Collider* c : colliders_)
    if (c->object_) applyFilter(*c->object_, c->layerApplied_);
  for (Rigidbody* rb : bodies_) applyFilter(*rb->body_, rb->layerApplied_);
}

// ---------------------------------------------------------------- colliders
void PhysicsWorld::AddCollider(Collider& c) {
  // Being registered already makes this a no-op, so a collider cannot be listed or attached twice.
  if (c.slot_ >= 0) return;
  pendingSync_ = true;
  colliders_.add(c);
  attach(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c.slot_ < 0) return;
  detach(c);
  colliders_.remove(c);
}

std::unique_ptr<btCollisionShape> PhysicsWorld::makeShape(const Collider& c, const float key[6]) {
  // Written as a negated <= so that NaN fails as well. The revision numbers a mesh puts in its key
  // stay near 1.1e7 at most, well inside the limit. The empty shape returned on failure spares
  // callers a null check.
  for (int i = 0; i < 6; ++i)
    if (!(std::fabs(key[i]) <= physics::kMaxShapeSize)) {
      Log::Error(c.type().name() + " on '" + c.gameObject().name() +
                 "': its size at the object's scale is not a finite number of at most 1e9; it has no shape");
      return std::make_unique<btEmptyShape>();
    }
  return c.buildShape(key);
}

// Ends in one of three ways: a shape inside a body, a kinematic object (a trigger on a body, or a
// character controller), or a static object. The collider must be new or detached, since nothing
// it held before is taken out of the world here.
void PhysicsWorld::attach(Collider& c) {
  bool controller = dynamic_cast<CharacterController*>(&c) != nullptr;
  Rigidbody* rb = controller ? nullptr : FindBodyFor(c);
  c.body_ = rb;
  c.triggerApplied_ = c.isTrigger;
  if (rb && !c.isTrigger && c.staticOnly())
    Log::Error(c.type().name() + " on '" + c.gameObject().name() +
               "': a triangle mesh or plane cannot move with a Rigidbody; it stays static (use a convex MeshCollider)");
  const bool onBody = rb && !c.isTrigger && !c.staticOnly();
  // Shape at the current size.
  c.shapeKey(c.transform().lossyScale(), c.key_);
  c.shape_ = makeShape(c, c.key_);
  c.keyValid_ = true;
  if (onBody) {
    // The place in the list is also the child's number in the compound, because rebuildShape adds
    // children in list order.
    c.childIndex_ = static_cast<int>(rb->colliders_.size());
    rb->colliders_.push_back(&c);
    rebuildShape(*rb);
    return;
  }
  // A trigger keeps its body, so that syncCollider can move it along. A solid mesh or plane lets
  // go of the body and becomes static.
  c.body_ = c.staticOnly() && !c.isTrigger ? nullptr : rb;
  c.childIndex_ = -1;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c.shape_.get());
  obj->setUserPointer(&c);
  obj->setUserIndex(kColliderObject);
  obj->setFriction(c.friction);
  obj->setRestitution(c.bounciness);
  int flags = obj->getCollisionFlags();
  if (c.body_ || controller) {
    // Moves with a body or by code: kinematic, never asleep, so its pairs with
    // static colliders are kept.
    flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    obj->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  // Bullet still finds contact points for such an object but applies no forces; collectContacts
  // turns those points into trigger events.
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  obj->setCollisionFlags(flags);
  Vector3 p;
  Quaternion q;
  ShapePose(c, p, q);
  obj->setWorldTransform(bt::T(p, q));
  // For a collider with its own object these hold the world pose. For one inside a compound they
  // hold the pose relative to the body.
  c.posApplied_ = p;
  c.rotApplied_ = q;
  c.layerApplied_ = c.gameObject().layer();
  int l = std::clamp(c.layerApplied_, 0, 31);
  // The filter bits go in with the object, so the layer matrix holds from the first pair on.
  world_->addCollisionObject(obj.get(), static_cast<int>(1u << l), matrix_[l]);
  c.object_ = std::move(obj);
}

void PhysicsWorld::detach(Collider& c) {
  // The object is tested before the body, because a trigger on a body has both and is not in the
  // body's list.
  if (c.object_) {
    world_->removeCollisionObject(c.object_.get());
    c.object_.reset();
  } else if (c.body_) {
    auto& list = c.body_->colliders_;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    // Removing B from A, B, C moves C from 2 to 1, which matches the order in which the compound
    // is built again.
    for (size_t i = 0; i < list.size(); ++i) list[i]->childIndex_ = static_cast<int>(i);
    // The body must not keep pointing at a shape that goes away now.
    if (c.body_->body_) rebuildShape(*c.body_);
  }
  // Freed last, once neither the world nor a body points at the shape.
  c.shape_.reset();
  c.keyValid_ = false;
  c.body_ = nullptr;
  c.childIndex_ = -1;
}

void PhysicsWorld::syncCollider(Collider& c) {
  // A trigger needs an object of its own while a solid collider may belong to a body, so switching
  // means attaching from scratch.
  if (c.triggerApplied_ != c.isTrigger) {
    detach(c);
    attach(c);
    return;
  }
  const Transform& t = c.transform();
  float key[6];
  c.shapeKey(t.lossyScale(), key);
  // Compares bytes, not values: a key with NaN in it equals its own copy, so a refused size is
  // reported once and not at every step.
  if (!c.keyValid_ || std::memcmp(key, c.key_, sizeof key) != 0) {
    std::memcpy(c.key_, key, sizeof key);
    auto shape = makeShape(c, key);
    c.keyValid_ = true;
    if (c.object_) {
      // The object gets the new shape before the old one is freed two lines down. Its pairs are
      // dropped because their cached collision data was made for the old shape.
      c.object_->setCollisionShape(shape.get());
      world_->getPairCache()->cleanProxyFromPairs(c.object_->getBroadphaseHandle(), &impl_->dispatcher);
      c.shape_ = std::move(shape);
    } else if (c.body_) {
      c.body_->shapeDirty_ = true;
      // Rebuilt with the body below; keep the old shape alive until then.
      std::swap(c.shape_, shape);
      // After the swap this is the old shape, which the body may still use; rebuildShape clears
      // the list once the body has its new one.
      c.body_->retired_.push_back(std::move(shape));
    }
  }
  // What follows is for colliders with their own object; those inside a body are placed by
  // SyncTransforms and filtered with the body.
  if (!c.object_) return;
  if (c.object_->getFriction() != c.friction) c.object_->setFriction(c.friction);
  if (c.object_->getRestitution() != c.bounciness) c.object_->setRestitution(c.bounciness);
  if (c.layerApplied_ != c.gameObject().layer()) {
    c.layerApplied_ = c.gameObject().layer();
    applyFilter(*c.object_, c.layerApplied_);
  }
  Vector3 p;
  Quaternion q;
  ShapePose(c, p, q);
  if (c.body_ && c.body_->body_) {
    // A trigger riding a body sits where the body is in the simulation (its
    // transform may show an interpolated pose).
    const Transform& bt = c.body_->transform();
    Vector3 lp;
    Quaternion lq;
    // Takes the offset from the shown transforms and applies it to the simulated pose. If the body
    // is drawn at x = 1.9 and the trigger at 2.9, the offset is 1; with currPos_ at 2.0 the
    // trigger goes to 3.0.
    Relative(bt.position(), bt.rotation(), p, q, lp, lq);
    p = c.body_->currPos_ + c.body_->currRot_ * lp;
    q = c.body_->currRot_ * lq;
  }
  if (p == c.posApplied_ && q == c.rotApplied_) return;
  c.posApplied_ = p;
  c.rotApplied_ = q;
  c.object_->setWorldTransform(bt::T(p, q));
  // Refreshes the broadphase box at once, so a ray cast right after a sync finds the object in its
  // new place.
  world_->updateSingleAabb(c.object_.get());
}

// ---------------------------------------------------------------- bodies
void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (rb.body_) return;
  pendingSync_ = true;
  const Transform& t = rb.transform();
  Vector3 p = t.position();
  Quaternion q = t.rotation();
  // Starts with the empty shape and no inertia; the rebuild calls below supply the real values.
  btRigidBody::btRigidBodyConstructionInfo ci(rb.mass, nullptr, &impl_->empty);
  rb.body_ = std::make_unique<btRigidBody>(ci);
  rb.body_->setUserPointer(&rb);
  rb.body_->setUserIndex(kBodyObject);
  rb.body_->setWorldTransform(bt::T(p, q));
  rb.body_->setInterpolationWorldTransform(rb.body_->getWorldTransform());
  // With the three poses equal, interpolation does not sweep in from elsewhere and syncBody does
  // not take the start pose for a move by code.
  rb.prevPos_ = rb.currPos_ = rb.writtenPos_ = p;
  rb.prevRot_ = rb.currRot_ = rb.writtenRot_ = q;
  rb.builtMass_ = -1;
  rb.shapeDirty_ = true;
  bodies_.add(rb);
  rb.layerApplied_ = rb.gameObject().layer();
  int l = std::clamp(rb.layerApplied_, 0, 31);
  world_->addRigidBody(rb.body_.get(), static_cast<int>(1u << l), matrix_[l]);
  // Comes after the body is added, because rebuildBody takes it out of the world and puts it back.
  rebuildBody(rb);
  // Colliders below now belong to this body.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->slot_ >= 0 && !dynamic_cast<CharacterController*>(c) && FindBodyFor(*c) == &rb && c->body_ != &rb) {
      // Reached by registered colliders whose nearest body is now this one; those under a closer
      // Rigidbody stay with it. detach goes first, because attach expects a collider that holds
      // nothing.
      detach(*c);
      attach(*c);
    }
  // A wheel may now have a nearer body, or its first; syncVehicles works that out at the next
  // step.
  for (WheelCollider* w : wheels_)
    if (w->body_ != &rb) vehiclesDirty_ = true;
  rebuildShape(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  if (!rb.body_) return;
  // Vehicles on this body end now: they point at it.
  for (size_t i = 0; i < vehicles_.size();) {
    if (vehicles_[i]->rb == &rb) {
      world_->removeAction(vehicles_[i]->v.get());
      for (WheelCollider* w : vehicles_[i]->wheels) w->vehicle_ = nullptr, w->body_ = nullptr, w->index_ = -1;
      // Erasing moves the next vehicle into place i, so i advances only in the other branch.
      vehicles_.erase(vehicles_.begin() + static_cast<long>(i));
      vehiclesDirty_ = true;
    } else {
      ++i;
    }
  }
  // Works in two passes. The colliders are attached again after the body is gone, so that
  // FindBodyFor skips it and they join a body further up or become static.
  std::vector<Collider*> moved;
  for (Collider* c : colliders_)
    if (c->body_ == &rb) {
      detach(*c);
      moved.push_back(c);
    }
  world_->removeRigidBody(rb.body_.get());
  rb.body_.reset();
  rb.compound_.reset();
  rb.motion_.reset();
  rb.retired_.clear();
  rb.colliders_.clear();
  bodies_.remove(rb);
  for (Collider* c : moved) attach(*c);
}

// Mass, kind, gravity and damping; re-added to the world when the kind changes.
void PhysicsWorld::rebuildBody(Rigidbody& rb) {
  btRigidBody& b = *rb.body_;
  const bool kinematic = rb.isKinematic;
  // Bullet never sees a mass that is not a number (code may set one; files cannot).
  const float mass = std::isfinite(rb.mass) ? std::max(rb.mass, 1e-7f) : 1.0f;
  if (rb.builtMass_ != rb.mass || rb.builtKinematic_ != kinematic) {
    // Bullet sorts bodies into static and moving ones when they are added, so mass and flags are
    // changed while the body is out of the world.
    world_->removeRigidBody(&b);
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      b.setMassProps(0, btVector3(0, 0, 0));
      // Bullet reads a kinematic body's pose from its motion state and works out its velocity from
      // the change, which is how it pushes other bodies. syncBody writes new poses there.
      if (!rb.motion_) rb.motion_ = std::make_unique<btDefaultMotionState>(b.getWorldTransform());
      rb.motion_->setWorldTransform(b.getWorldTransform());
      b.setMotionState(rb.motion_.get());
      b.setActivationState(DISABLE_DEACTIVATION);
      b.setLinearVelocity({0, 0, 0});
      b.setAngularVelocity({0, 0, 0});
    } else {
      // Dynamic bodies go without a motion state; writeBack reads their world transform directly.
      b.setMotionState(nullptr);
      btVector3 inertia(0, 0, 0);
      const btCollisionShape* s = b.getCollisionShape();
      // Bullet computes the inertia when there is a real shape. Otherwise the ball formula 0.4 x m
      // x r^2 with r = 0.5 gives 0.1 x m, so a body without colliders can still be turned by
      // torques.
      if (s && s != &impl_->empty && !(s->isCompound() && static_cast<const btCompoundShape*>(s)->getNumChildShapes() == 0))
        s->calculateLocalInertia(mass, inertia);
      else
        inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5-radius ball
      // Mass is at least 1e-7 here, because Bullet treats a mass of zero as a static body.
      b.setMassProps(mass, inertia);
      // The plain setter refuses to leave DISABLE_DEACTIVATION, which the body may have from being
      // kinematic or carrying wheels, so the state is forced.
      b.forceActivationState(rb.keepAwake_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
      b.setDeactivationTime(0);
    }
    b.setCollisionFlags(flags);
    b.updateInertiaTensor();
    int l = std::clamp(rb.layerApplied_, 0, 31);
    world_->addRigidBody(&b, static_cast<int>(1u << l), matrix_[l]);
    rb.builtMass_ = rb.mass;
    rb.builtKinematic_ = kinematic;
    rb.builtGravity_ = !rb.useGravity;  // forces the gravity below
  }
  if (rb.builtGravity_ != rb.useGravity) {
    int f = b.getFlags();
    b.setFlags(rb.useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
    // Bullet stores gravity as a force worked out from the mass, and adding a body can reset it,
    // so this follows both the mass change and the return to the world.
    b.setGravity(rb.useGravity ? bt::V(gravity_) : btVector3(0, 0, 0));
    rb.builtGravity_ = rb.useGravity;
    b.activate();
  }
  // Damping values depend on the step length, so a change of step calls for new ones even when the
  // drags stay the same.
  if (rb.builtDrag_ != rb.drag || rb.builtAngularDrag_ != rb.angularDrag || rb.builtDt_ != stepLength_) {
    b.setDamping(Damping(rb.drag, stepLength_), Damping(rb.angularDrag, stepLength_));
    rb.builtDrag_ = rb.drag;
    rb.builtAngularDrag_ = rb.angularDrag;
    rb.builtDt_ = stepLength_;
  }
}

// The body's shape from its colliders: one collider at the body's origin is
// the shape itself, anything else a compound.
void PhysicsWorld::rebuildShape(Rigidbody& rb) {
  rb.shapeDirty_ = false;
  btRigidBody& b = *rb.body_;
  btCollisionShape* shape = &impl_->empty;
  const Transform& bt = rb.transform();
  auto& list = rb.colliders_;
  // Keeps the old compound alive until the function ends, as the body points at it until
  // setCollisionShape.
  std::unique_ptr<btCompoundShape> old = std::move(rb.compound_);
  // A shape used directly has no offset, so this needs a single collider on the body's own object
  // with a zero centre. A collider on a child object gets a compound even when it is the only one.
  if (list.size() == 1 && &list[0]->gameObject() == &rb.gameObject() && list[0]->center == Vector3{}) {
    shape = list[0]->shape_.get();
  } else if (!list.empty()) {
    rb.compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(list.size()));
    // List order must be kept, since childIndex_ is used to find the child again when moving it
    // and when naming the collider in a contact.
    for (Collider* c : list) {
      Vector3 p, lp;
      Quaternion q, lq;
      ShapePose(*c, p, q);
      Relative(bt.position(), bt.rotation(), p, q, lp, lq);
      rb.compound_->addChildShape(bt::T(lp, lq), c->shape_.get());
      c->posApplied_ = lp;
      c->rotApplied_ = lq;
    }
    shape = rb.compound_.get();
  }
  if (list.size() == 1) list[0]->posApplied_ = {}, list[0]->rotApplied_ = {};
  // A new shape: out of the world and back, so that its pairs and box are fresh.
  world_->removeRigidBody(&b);
  b.setCollisionShape(shape);
  int l = std::clamp(rb.layerApplied_, 0, 31);
  world_->addRigidBody(&b, static_cast<int>(1u << l), matrix_[l]);
  // The body has its new shape by now, so the replaced ones can be freed.
  rb.retired_.clear();
  // Marks the mass as not applied, so that rebuildBody computes the inertia again.
  rb.builtMass_ = -1;  // inertia follows the shape
  rebuildBody(rb);
  b.activate();
}

void PhysicsWorld::syncBody(Rigidbody& rb) {
  btRigidBody& b = *rb.body_;
  if (rb.builtMass_ != rb.mass || rb.builtKinematic_ != rb.isKinematic || rb.builtGravity_ != rb.useGravity ||
      rb.builtDrag_ != rb.drag || rb.builtAngularDrag_ != rb.angularDrag || rb.builtDt_ != stepLength_)
    rebuildBody(rb);
  if (rb.layerApplied_ != rb.gameObject().layer()) {
    rb.layerApplied_ = rb.gameObject().layer();
    applyFilter(b, rb.layerApplied_);
  }
  const Transform& t = rb.transform();
  Vector3 p = t.position();
  Quaternion q = t.rotation();
  if (rb.isKinematic) {
    // A requested move target takes precedence over the transform; its rotation counts only if one
    // was set.
    if (rb.hasMoveTarget_) {
      p = rb.movePos_;
      if (rb.moveRotSet_) q = rb.moveRot_;
    }
    // A pose that is not finite is ignored and the body stays where it was.
    if ((p != rb.currPos_ || q != rb.currRot_) && FinitePose(p, q)) {
      btTransform x = bt::T(p, q);
      // Goes to the motion state as well as the body, so Bullet sees the move as motion with a
      // velocity.
      rb.motion_->setWorldTransform(x);
      b.setWorldTransform(x);
      rb.prevPos_ = rb.currPos_;
      rb.prevRot_ = rb.currRot_;
      rb.currPos_ = p;
      rb.currRot_ = q;
    }
    return;
  }
  // writtenPos_ is what physics last left in the transform, so a difference means code moved the
  // object: written 2.0 but read 5.0 is a teleport. With interpolation the transform may differ
  // from currPos_ without anyone having moved it, which is why that is not compared.
  bool teleport = p != rb.writtenPos_ || q != rb.writtenRot_;
  if (rb.hasMoveTarget_) {
    p = rb.movePos_;
    if (rb.moveRotSet_) q = rb.moveRot_;
    teleport = true;
  }
  // A pose that is not finite (set by code) would spread NaN through every body it touches.
  if (teleport && !FinitePose(p, q)) {
    // Falls back to the last written pose, which leaves the body to the simulation.
    teleport = false;
    p = rb.writtenPos_, q = rb.writtenRot_;
  }
  if (teleport) {
    btTransform x = bt::T(p, q);
    b.setWorldTransform(x);
    b.setInterpolationWorldTransform(x);
    b.activate(true);
    // Setting both ends of the interpolation to the target makes the object jump there instead of
    // sliding across a frame.
    rb.prevPos_ = rb.currPos_ = p;
    rb.prevRot_ = rb.currRot_ = q;
    rb.writtenPos_ = p;
    rb.writtenRot_ = q;
    if (rb.hasMoveTarget_) {
      Transform& wt = rb.transform();
      wt.setPosition(p);
      wt.setRotation(q);
      // Read back instead of copied from p and q: the next sync compares exactly with what the
      // transform returns, and rounding inside it must not look like a move by code.
      rb.writtenPos_ = wt.position();
      rb.writtenRot_ = wt.rotation();
    }
  }
}

void PhysicsWorld::SyncTransforms() {
  pendingSync_ = false;
  // Bodies go first, because a trigger riding on one is placed from its currPos_. Colliders follow
  // and may mark a body's shape dirty, and the last loop settles those shapes.
  for (Rigidbody* rb : bodies_) syncBody(*rb);
  for (size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i]);
  for (Rigidbody* rb : bodies_) {
    // A rebuild places the children afresh, so the check for moved children can be skipped.
    if (rb->shapeDirty_) {
      rebuildShape(*rb);
      continue;
    }
    if (!rb->compound_) continue;
    // Colliders on children that moved relative to their body.
    const Transform& bt = rb->transform();
    Vector3 bp = bt.position();
    Quaternion bq = bt.rotation();
    bool changed = false;
    for (Collider* c : rb->colliders_) {
      Vector3 p, lp;
      Quaternion q, lq;
      ShapePose(*c, p, q);
      Relative(bp, bq, p, q, lp, lq);
      if (lp == c->posApplied_ && lq == c->rotApplied_) continue;
      c->posApplied_ = lp;
      c->rotApplied_ = lq;
      // false leaves the compound's bounds alone; they are recalculated once after the loop,
      // however many children moved.
      rb->compound_->updateChildTransform(c->childIndex_, bt::T(lp, lq), false);
      changed = true;
    }
    if (changed) {
      rb->compound_->recalculateLocalAabb();
      world_->updateSingleAabb(rb->body_.get());
      // A sleeping body may have lost its support or touch something new with its changed shape.
      rb->body_->activate();
    }
  }
}

// ---------------------------------------------------------------- wheels
void PhysicsWorld::AddWheel(WheelCollider& w) {
  if (w.slot_ >= 0) return;
  wheels_.add(w);
  // The vehicle itself is made by syncVehicles at the next step, so adding four wheels costs one
  // rebuild.
  vehiclesDirty_ = true;
}

void PhysicsWorld::RemoveWheel(WheelCollider& w) {
  if (w.slot_ < 0) return;
  wheels_.remove(w);
  // Its vehicle is rebuilt without it now (it must not point at it).
  for (size_t k = 0; k < vehicles_.size(); ++k)
    if (vehicles_[k].get() == w.vehicle_) {
      // The action leaves the world before erase frees the vehicle. The remaining wheels lose
      // their index and get a new one in the next rebuild.
      world_->removeAction(vehicles_[k]->v.get());
      for (WheelCollider* o : vehicles_[k]->wheels) o->vehicle_ = nullptr, o->index_ = -1;
      vehicles_.erase(vehicles_.begin() + static_cast<long>(k));
      break;
    }
  w.vehicle_ = nullptr;
  w.body_ = nullptr;
  w.index_ = -1;
  vehiclesDirty_ = true;
}

void PhysicsWorld::syncVehicles(float dt) {
  if (vehiclesDirty_) {
    vehiclesDirty_ = false;
    // Starts again from nothing: adding, removing or moving a wheel between bodies would shift
    // Bullet's wheel numbers, and those have to match index_.
    for (auto& v : vehicles_) world_->removeAction(v->v.get());
    for (auto& v : vehicles_) {
      v->rb->keepAwake_ = false;
      // The body exists here, because RemoveBody drops the vehicles of a body before freeing it.
      v->rb->body()->forceActivationState(ACTIVE_TAG);
    }
    vehicles_.clear();
    for (WheelCollider* w : wheels_) {
      w->vehicle_ = nullptr;
      w->index_ = -1;
      w->body_ = nullptr;
      for (Transform* t = &w->transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->body()) {
          w->body_ = rb;
          break;
        }
      if (!w->body_) {
        // Inert without a body to carry: say so once rather than drive nothing in silence.
        if (!w->warnedNoBody_)
          Log::Warning("WheelCollider on '" + w->gameObject().name() +
                       "' has no Rigidbody on its object or above it: the wheel does nothing");
        w->warnedNoBody_ = true;
        continue;
      }
      Vehicle* veh = nullptr;
      // Wheels that share a body share one vehicle; the first of them creates it.
      for (auto& v : vehicles_)
        if (v->rb == w->body_) veh = v.get();
      if (!veh) {
        auto nv = std::make_unique<Vehicle>();
        nv->rb = w->body_;
        int l = std::clamp(w->body_->gameObject().layer(), 0, 31);
        nv->caster = std::make_unique<WheelRaycaster>(world_, w->body_->body(), matrix_[l]);
        btRaycastVehicle::btVehicleTuning tuning;
        nv->v = std::make_unique<btRaycastVehicle>(tuning, w->body_->body(), nv->caster.get());
        // Axis numbers for right, up and forward: x, y and z.
        nv->v->setCoordinateSystem(0, 1, 2);
        // A parked car must still answer its motor.
        w->body_->keepAwake_ = true;
        w->body_->body()->forceActivationState(DISABLE_DEACTIVATION);
        world_->addAction(nv->v.get());
        veh = nv.get();
        vehicles_.push_back(std::move(nv));
      }
      btRaycastVehicle::btVehicleTuning tuning;
      // addWheel appends, so the list's size before the push is the number Bullet gives this
      // wheel.
      w->index_ = static_cast<int>(veh->wheels.size());
      // The zero connection point is a placeholder; the loop below writes the real one at every
      // step, along with radius and suspension. The ray points down and the axle lies along -x.
      veh->v->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0), w->suspensionDistance, w->radius,
                       tuning, false);
      veh->wheels.push_back(w);
      w->vehicle_ = veh;
    }
  }
  for (auto& veh : vehicles_) {
    Rigidbody& rb = *veh->rb;
    const Transform& bt = rb.transform();
    Vector3 bp = bt.position();
    Quaternion bqInv = Quaternion::Inverse(bt.rotation());
    // Spring and damper are divided by this so that Bullet's multiplication cancels out: 30000 on
    // a mass of 1500 is stored as 20 and acts as 30000 again. The lower bound avoids dividing by
    // zero.
    const float mass = std::max(rb.mass, 1e-6f);
    for (WheelCollider* w : veh->wheels) {
      btWheelInfo& wi = veh->v->getWheelInfo(w->index_);
      // Wheel position in the chassis frame, taken anew at each step so that a wheel object moved
      // under its body is followed.
      Vector3 local = bqInv * (w->transform().TransformPoint(w->center) - bp);
      wi.m_chassisConnectionPointCS = bt::V(local);
      // The torques below are divided by this radius, so it is kept above zero.
      wi.m_wheelsRadius = std::max(w->radius, 0.01f);
      wi.m_suspensionRestLength1 = std::max(w->suspensionDistance, 0.0f);
      // Bullet wants this one in centimetres: a travel of 0.3 becomes 30.
      wi.m_maxSuspensionTravelCm = wi.m_suspensionRestLength1 * 100;
      // The vehicle multiplies these by the chassis mass.
      wi.m_suspensionStiffness = std::max(w->suspensionSpring.spring, 0.0f) / mass;
      wi.m_wheelsDampingCompression = std::max(w->suspensionSpring.damper, 0.0f) / mass;
      wi.m_wheelsDampingRelaxation = wi.m_wheelsDampingCompression;
      wi.m_maxSuspensionForce = 1e9f;
      wi.m_frictionSlip = std::max(w->sidewaysFriction.grip(), 0.0f);
      wi.m_rollInfluence = 0.2f;
      wi.m_steering = w->steerAngle * math::Deg2Rad;
      // Forward grip: the tyre passes on at most grip x load.
      const float load = wi.m_raycastInfo.m_isInContact ? wi.m_wheelsSuspensionForce : 0;
      // The load is the suspension force of the vehicle's last update and is zero in the air, so
      // an airborne wheel passes on no motor force.
      const float limit = std::max(w->forwardFriction.grip(), 0.0f) * load;
      // Braking overrides the motor while both are set.
      if (w->brakeTorque > 0) {
        wi.m_engineForce = 0;
        // Torque over radius is a force, and times dt an impulse, which is what Bullet expects.
        // With torque 300, radius 0.3, limit 800 and dt 0.02 the force 1000 is cut to 800 and the
        // impulse is 16. Without load the cap is 1e9.
        wi.m_brake = std::min(w->brakeTorque / wi.m_wheelsRadius, limit > 0 ? limit : 1e9f) * dt;
      } else {
        wi.m_engineForce = std::clamp(w->motorTorque / wi.m_wheelsRadius, -limit, limit);
        wi.m_brake = 0;
      }
    }
  }
}

// ---------------------------------------------------------------- step
void PhysicsWorld::OnPhysicsWorldStep(Engine& e, float dt) {
  // Set before the sync, which compares it with the step the damping was computed for.
  stepLength_ = dt;
  SyncTransforms();
  syncVehicles(dt);
  // Zero substeps makes Bullet advance by exactly dt in a single step, without its own clock;
  // keeping the step length steady is up to the caller.
  world_->stepSimulation(dt, 0);
  writeBack();
  collectContacts();
  // Comes last, so handlers see the new poses and may change bodies and colliders without
  // disturbing the step.
  deliver(e);
}

void PhysicsWorld::writeBack() {
  for (Rigidbody* rb : bodies_) {
    btRigidBody& b = *rb->body_;
    if (rb->isKinematic) {
      // For kinematic bodies the transform is the source, so it is written only when the move came
      // from a target and not from the transform itself.
      if (rb->hasMoveTarget_) {
        Transform& t = rb->transform();
        t.setPosition(rb->currPos_);
        t.setRotation(rb->currRot_);
        rb->hasMoveTarget_ = rb->moveRotSet_ = false;
      }
      rb->writtenPos_ = rb->currPos_;
      rb->writtenRot_ = rb->currRot_;
      continue;
    }
    // A target lasts for one step.
    rb->hasMoveTarget_ = rb->moveRotSet_ = false;
    if (!b.isActive()) {
      // On the first step asleep prev is brought up to curr, so interpolation comes to rest; after
      // that there is nothing left to do.
      if (rb->prevPos_ == rb->currPos_ && rb->prevRot_ == rb->currRot_) continue;
      rb->prevPos_ = rb->currPos_;
      rb->prevRot_ = rb->currRot_;
    } else {
      const btTransform& x = b.getWorldTransform();
      rb->prevPos_ = rb->currPos_;
      rb->prevRot_ = rb->currRot_;
      rb->currPos_ = bt::V(x.getOrigin());
      rb->currRot_ = bt::Q(x.getRotation());
    }
    if (rb->interpolation == RigidbodyInterpolation::None) {
      Transform& t = rb->transform();
      t.setPosition(rb->currPos_);
      t.setRotation(rb->currRot_);
      // Stores what the transform returns, so syncBody does not mistake physics' own write for a
      // teleport.
      rb->writtenPos_ = t.position();
      rb->writtenRot_ = t.rotation();
    }
  }
}

void PhysicsWorld::OnPhysicsFrameDone(Engine&, float alpha) {
  for (Rigidbody* rb : bodies_) {
    if (rb->isKinematic || rb->interpolation != RigidbodyInterpolation::Interpolate) continue;
    Transform& t = rb->transform();
    // Moved by code since the last step: that pose stands until the next step.
    if (t.position() != rb->writtenPos_ || t.rotation() != rb->writtenRot_) continue;
    // alpha is the share of the way from the previous step to the latest: between x = 1 and x = 2,
    // 0.25 shows 1.25. The picture therefore trails the simulation by up to one step.
    Vector3 p = Vector3::LerpUnclamped(rb->prevPos_, rb->currPos_, alpha);
    Quaternion q = Quaternion::Slerp(rb->prevRot_, rb->currRot_, alpha);
    if (p == rb->writtenPos_ && q == rb->writtenRot_) continue;
    t.setPosition(p);
    t.setRotation(q);
    rb->writtenPos_ = t.position();
    rb->writtenRot_ = t.rotation();
  }
}

// ---------------------------------------------------------------- contacts
namespace {
Collider* ColliderAt(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
  const auto& list = rb->colliders();
  if (list.empty()) return nullptr;
  // With a single collider, or an index that names no child, the first collider answers for the
  // body.
  if (list.size() == 1 || childIndex < 0 || childIndex >= static_cast<int>(list.size())) return list[0];
  return list[static_cast<size_t>(childIndex)];
}
}  // namespace

void PhysicsWorld::collectContacts() {
  nextPairs_.clear();
  const int n = impl_->dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    // Bullet keeps a manifold while two bounding boxes overlap, even if the shapes do not touch.
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    // Solid contacts count where a dynamic body takes part; overlaps where
    // anything moves.
    if (trigger ? !(Moving(o0) || Moving(o1))
                : !((btRigidBody::upcast(o0) && !o0->isStaticOrKinematicObject()) ||
                    (btRigidBody::upcast(o1) && !o1->isStaticOrKinematicObject())))
      continue;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      Collider* c0 = ColliderAt(o0, pt.m_index0);
      Collider* c1 = ColliderAt(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      Vector3 normal = bt::V(pt.m_normalWorldOnB);  // from 1 toward 0
      // Ordering by id gives the pair the same key whichever side Bullet lists first. The normal
      // is flipped along with the swap, so it points from the second collider toward the first.
      if (c0->instanceId() > c1->instanceId()) {
        std::swap(c0, c1);
        normal = -normal;
      }
      // The lower id goes in the upper half: ids 3 and 7 give (3 << 32) ^ 7.
      uint64_t key = (c0->instanceId() << 32) ^ (c1->instanceId() & 0xffffffffu);
      Pair p{key, Ref<Collider>(*c0), Ref<Collider>(*c1), trigger, bt::V(pt.m_positionWorldOnB), normal};
      p.distance = pt.getDistance();
      nextPairs_.push_back(std::move(p));
    }
  }
  // Distance is negative when shapes overlap, so within a key the deepest point comes first and is
  // the one kept below.
  std::sort(nextPairs_.begin(), nextPairs_.end(), [](const Pair& a, const Pair& b) {
    return a.key != b.key ? a.key < b.key : a.distance < b.distance;
  });
  // One entry per pair (its deepest point), then compare with the last step.
  size_t w = 0;
  for (size_t r = 0; r < nextPairs_.size(); ++r)
    if (w == 0 || nextPairs_[w - 1].key != nextPairs_[r].key) {
      // w counts the entries kept and r reads ahead: keys 5, 5, 9 become 5, 9. The test avoids
      // moving an entry onto itself.
      if (w != r) nextPairs_[w] = std::move(nextPairs_[r]);
      ++w;
    }
  nextPairs_.resize(w);
  size_t a = 0, b = 0;
  std::vector<Pair> now;
  now.reserve(nextPairs_.size());
  // Walks two lists sorted by key. With 3, 5 from the last step and 5, 8 now, 3 ends, 5 carries on
  // and 8 begins.
  while (a < pairs_.size() || b < nextPairs_.size()) {
    if (b == nextPairs_.size() || (a < pairs_.size() && pairs_[a].key < nextPairs_[b].key)) {
      Pair& old = pairs_[a++];
      events_.push_back({old.a, old.b, false, old.trigger, old.point, old.normal});
    } else if (a == pairs_.size() || nextPairs_[b].key < pairs_[a].key) {
      Pair& fresh = nextPairs_[b++];
      // Not recorded as touching, so the pair counts as new again at the next step and begins once
      // it is close enough.
      if (fresh.distance > kTouchDistance) continue;
      events_.push_back({fresh.a, fresh.b, true, fresh.trigger, fresh.point, fresh.normal});
      now.push_back(std::move(fresh));
    } else {
      ++a;
      // A known pair carries on at whatever distance. Its fresh point replaces the old one, so an
      // end event reports where the two last touched.
      now.push_back(std::move(nextPairs_[b++]));
    }
  }
  // now was filled in key order, which the merge of the next step relies on.
  pairs_.swap(now);
}

namespace {
// Collects the behaviours on the collider's object and, if different, on its body's object.
// References are gathered up front because a handler may add or destroy components while events go
// out.
void Targets(Collider& c, std::vector<Ref<Behaviour>>& out) {
  out.clear();
  SceneObject& o = c.gameObject();
  if (o.activeInHierarchy())
    for (auto& comp : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && !b->destroyPending()) out.emplace_back(b);
  Rigidbody* rb = c.attachedRigidbody();
  if (rb && &rb->gameObject() != &o && rb->gameObject().activeInHierarchy())
    for (auto& comp : rb->gameObject().components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && !b->destroyPending()) out.emplace_back(b);
}

Vector3 VelocityOf(Collider* c) {
  Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
  return rb ? rb->velocity() : Vector3{};
}

void Send(Engine& e, Collider& self, Collider& other, bool begin, bool trigger, Vector3 point, Vector3 normal,
          std::vector<Ref<Behaviour>>& targets) {
  Targets(self, targets);
  // Checked again before each handler, in case an earlier one destroyed the other collider.
  Ref<Collider> keep(other);
  Collision col;
  if (!trigger) {
    col.collider = &other;
    col.rigidbody = other.attachedRigidbody();
    col.point = point;
    col.normal = normal;
    // Velocity of the receiver as seen from the other: 5 against 2 along one axis gives 3. Static
    // colliders count as still.
    col.relativeVelocity = VelocityOf(&self) - VelocityOf(&other);
  }
  for (auto& r : targets) {
    Behaviour* b = r.get();
    if (!b || !keep) continue;
    if (trigger) {
      if (begin)
        e.Guard(*b, "OnTriggerBegin", [&] { b->OnTriggerBegin(*keep); });
      else
        e.Guard(*b, "OnTriggerEnd", [&] { b->OnTriggerEnd(*keep); });
    } else {
      if (begin)
        e.Guard(*b, "OnCollisionBegin", [&] { b->OnCollisionBegin(col); });
      else
        e.Guard(*b, "OnCollisionEnd", [&] { b->OnCollisionEnd(col); });
    }
  }
}
}  // namespace

void PhysicsWorld::deliver(Engine& e) {
  if (events_.empty()) return;
  std::vector<Event> batch;
  // Empties events_ before any handler runs, so the loop works on a list that nothing else can
  // change.
  batch.swap(events_);
  std::vector<Ref<Behaviour>> targets;
  for (auto& ev : batch) {
    if (!ev.a || !ev.b) continue;
    Send(e, *ev.a, *ev.b, ev.begin, ev.trigger, ev.point, ev.normal, targets);
    // Checked a second time, as handlers of the first side may have destroyed either collider. The
    // negated normal points toward the receiver again.
    if (ev.a && ev.b) Send(e, *ev.b, *ev.a, ev.begin, ev.trigger, ev.point, -ev.normal, targets);
  }
}

// ---------------------------------------------------------------- queries
namespace {
struct RayCB : btCollisionWorld::RayResultCallback {
  int mask;
  bool triggers;
  bool all;
  float length;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
  // Layers are not tested here: a body's proxy carries the body's layer, while the colliders in it
  // may be on others. addSingleResult checks the layer of the collider that was hit.
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (!triggers && !o->hasContactResponse()) return false;
    return o->getUserIndex() == kColliderObject || o->getUserIndex() == kBodyObject;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderAt(r.m_collisionObject, child);
    // Returning the unchanged fraction makes Bullet go on as if this hit had not happened.
    if (!c || !LayerMask::Contains(mask, std::clamp(c->gameObject().layer(), 0, 31)) ||
        (!triggers && c->isTrigger))
      return m_closestHitFraction;
    if (!all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit h;
    h.point = bt::V(from.lerp(to, r.m_hitFraction));
    h.normal = bt::V(n.normalized());
    h.distance = r.m_hitFraction * length;
    h.collider = c;
    if (all) {
      // The fraction stays at its start value, so the ray is not shortened and hits further along
      // are reported too.
      hits.push_back(h);
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hits.assign(1, h);
    // Shortens the ray to this hit, so that anything further away drops out.
    return r.m_hitFraction;
  }
};
}  // namespace

static bool CastRay(btDiscreteDynamicsWorld& w, Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                    bool hitTriggers, bool all, std::vector<RaycastHit>& out) {
  float len = direction.magnitude();
  // The negated comparisons also refuse NaN. Adding the coordinates tests them at once, since one
  // infinite or NaN part makes the sum not finite.
  if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
  Vector3 d = direction / len;
  // An infinite distance is allowed and cut to 1e6, which keeps the end point finite. The
  // direction was normalised above, so its length does not change the reach.
  float dist = std::min(maxDistance, 1e6f);
  RayCB cb;
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  cb.all = all;
  cb.length = dist;
  cb.from = bt::V(origin);
  cb.to = bt::V(origin + d * dist);
  w.rayTest(cb.from, cb.to, cb);
  out = std::move(cb.hits);
  // Bullet reports hits in no set order; sorting puts the nearest first, which Raycast takes with
  // front().
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return !out.empty();
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           bool hitTriggers) {
  // AddCollider and AddBody raise this flag, so something just created can be hit before the next
  // step.
  if (pendingSync_) SyncTransforms();
  std::vector<RaycastHit> hits;
  // Triggers are hit only if both the caller and the world's setting allow it. On a miss, hit is
  // left untouched.
  if (!CastRay(*world_, origin, direction, maxDistance, layerMask, hitTriggers && queriesHitTriggers, false, hits))
    return false;
  hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 bool hitTriggers) {
  if (pendingSync_) SyncTransforms();
  std::vector<RaycastHit> hits;
  CastRay(*world_, origin, direction, maxDistance, layerMask, hitTriggers && queriesHitTriggers, true, hits);
  return hits;
}

// ---------------------------------------------------------------- static access
Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::setGravity(Vector3 g) { PhysicsWorld::Get().setGravity(g); }
bool Physics::Raycast(Vector3 o, Vector3 d, RaycastHit& hit, float maxDistance, int layerMask) {
  return PhysicsWorld::Get().Raycast(o, d, hit, maxDistance, layerMask);
}
bool Physics::Raycast(Vector3 o, Vector3 d, float maxDistance, int layerMask) {
  // For callers that want a yes or no; the details are thrown away.
  RaycastHit hit;
  return PhysicsWorld::Get().Raycast(o, d, hit, maxDistance, layerMask);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 o, Vector3 d, float maxDistance, int layerMask) {
  return PhysicsWorld::Get().RaycastAll(o, d, maxDistance, layerMask);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get().GetIgnoreLayerCollision(a, b); }
void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }

}  // namespace eng
