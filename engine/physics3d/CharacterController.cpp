#include "engine/physics3d/CharacterController.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.hpp"
#include "engine/physics3d/BulletConvert.hpp"
#include "engine/physics3d/PhysicsLimits.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(CharacterController, Collider, "CharacterController") {
  b.bounded("radius", &CharacterController::radius, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("height", &CharacterController::height, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("slopeLimit", &CharacterController::slopeLimit, -360, 360);
  b.bounded("stepOffset", &CharacterController::stepOffset, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("skinWidth", &CharacterController::skinWidth, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("minMoveDistance", &CharacterController::minMoveDistance, -physics::kMaxSize, physics::kMaxSize);
}

namespace {
const Vector3 kUp{0, 1, 0};
constexpr int kSlideIterations = 4;

// Squared distance in the ground plane (x, z) from the segment a-b to the
// rectangle lo-hi; 0 when they meet.
float SegmentRectDistance2XZ(const btVector3& a, const btVector3& b, const btVector3& lo, const btVector3& hi) {
  const float ax = a.x(), az = a.z(), dx = b.x() - ax, dz = b.z() - az;
  // Clip the segment to the rectangle's two slabs: whatever is left lies inside.
  float t0 = 0, t1 = 1;
  auto clip = [&](float p, float d, float l, float h) {
    if (d == 0) return p >= l && p <= h;
    float u = (l - p) / d, v = (h - p) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u), t1 = std::min(t1, v);
    return t0 <= t1;
  };
  if (clip(ax, dx, lo.x(), hi.x()) && clip(az, dz, lo.z(), hi.z())) return 0;
  // Apart: the nearest pair has an end of the segment or a corner in it.
  auto toRect = [&](float x, float z) {
    float ex = std::max({lo.x() - x, 0.0f, x - hi.x()}), ez = std::max({lo.z() - z, 0.0f, z - hi.z()});
    return ex * ex + ez * ez;
  };
  const float len2 = dx * dx + dz * dz;
  auto toSegment = [&](float x, float z) {
    float t = len2 > 0 ? std::clamp(((x - ax) * dx + (z - az) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    float ex = ax + t * dx - x, ez = az + t * dz - z;
    return ex * ex + ez * ez;
  };
  return std::min({toRect(ax, az), toRect(b.x(), b.z()), toSegment(lo.x(), lo.z()), toSegment(lo.x(), hi.z()),
                   toSegment(hi.x(), lo.z()), toSegment(hi.x(), hi.z())});
}

// Closest solid hit of the swept capsule, ignoring the controller itself and
// surfaces the motion leaves or runs along (touching them is not a block).
struct SweepCB : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  btVector3 dir;
  int mask;
  float behind;  // the capsule's lowest extent along the motion at the start
  float reach2;  // squared: the capsule's radius, plus a margin for the exact test's tolerance
  SweepCB(const btVector3& f, const btVector3& t, const btCollisionObject* s, int m, float reachAlongDir, float radius)
      : ClosestConvexResultCallback(f, t), self(s), dir((t - f).normalized()), mask(m) {
    behind = f.dot(dir) - reachAlongDir;
    reach2 = (radius + 0.01f) * (radius + 0.01f);
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o == self || !o->hasContactResponse()) return false;
    if (!(p->m_collisionFilterGroup & mask)) return false;
    // Wholly behind the start (the ground under an upward or sideways sweep
    // off it): the sweep moves away from it, so the exact test is skipped.
    btVector3 c = (p->m_aabbMin + p->m_aabbMax) * 0.5f, ext = (p->m_aabbMax - p->m_aabbMin) * 0.5f;
    float front = c.dot(dir) + ext.dot(dir.absolute());
    if (!(front > behind - 1e-3f)) return false;
    // The broadphase matches box against box; seen from above the upright
    // capsule is a disc, which misses boxes its square reaches (beside a
    // crate's corner, say). Those need no exact test either.
    return SegmentRectDistance2XZ(m_convexFromWorld, m_convexToWorld, p->m_aabbMin, p->m_aabbMax) <= reach2;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -0.01f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

// What the world's convex sweep does, minus its bound for a turning shape:
// the capsule never turns, so its plain bound is the same box, and that
// calculation was a tenth of a move. Same broadphase walk, same exact test
// per candidate, same order.
struct SweepWalk : btBroadphaseRayCallback {
  const btConvexShape* shape;
  const btTransform& from;
  const btTransform& to;
  btCollisionWorld::ConvexResultCallback& result;
  SweepWalk(const btConvexShape* s, const btTransform& f, const btTransform& t, btCollisionWorld::ConvexResultCallback& r)
      : shape(s), from(f), to(t), result(r) {
    const btVector3 d = t.getOrigin() - f.getOrigin();
    const btVector3 dir = d.fuzzyZero() ? btVector3(0, 0, 0) : d.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(d);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == btScalar(0)) return false;  // touching at the start: nothing nearer
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (result.needsCollision(o->getBroadphaseHandle()))
      btCollisionWorld::objectQuerySingle(shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(), result, 0);
    return true;
  }
};

struct RayCB : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* self;
  int mask;
  RayCB(const btVector3& f, const btVector3& t, const btCollisionObject* s, int m)
      : ClosestRayResultCallback(f, t), self(s), mask(m) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o == self || !o->hasContactResponse()) return false;
    return (p->m_collisionFilterGroup & mask) != 0;
  }
};
}  // namespace

struct CharacterController::Sweep {
  float fraction = 1;
  Vector3 normal, point;
};

void CharacterController::shapeKey(Vector3 s, float k[6]) const {
  float across = std::max(std::fabs(s.x), std::fabs(s.z));
  k[0] = std::max(std::fabs(radius) * across, 1e-3f);
  k[1] = std::max(0.0f, std::fabs(height) * std::fabs(s.y) - 2 * k[0]);
  k[2] = k[3] = k[4] = k[5] = 0;
}

std::unique_ptr<btCollisionShape> CharacterController::buildShape(const float k[6]) const {
  return std::make_unique<btCapsuleShape>(k[0], k[1]);
}

Vector3 CharacterController::capsuleCenter() const {
  const Transform& t = transform();
  return t.position() + Vector3::Scale(center, t.lossyScale());
}

float CharacterController::halfHeight() const { return key_[0] + key_[1] * 0.5f; }

bool CharacterController::walkable(Vector3 n) const {
  return Vector3::Dot(n, kUp) >= std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * math::Deg2Rad) - 1e-4f;
}

bool CharacterController::sweep(Vector3 from, Vector3 to, Sweep& out) const {
  auto* w = world_;
  if (!w || !shape_ || (to - from).sqrMagnitude() < 1e-12f) return false;
  btVector3 f = bt::V(from), t = bt::V(to);
  Vector3 d = (to - from).normalized();
  const float reach = key_[0] + key_[1] * 0.5f * std::fabs(d.y);
  SweepCB cb(f, t, object_.get(), mask_, reach, key_[0]);
  btTransform a(btMatrix3x3::getIdentity(), f), b(btMatrix3x3::getIdentity(), t);
  auto* shape = static_cast<const btConvexShape*>(shape_.get());
  btVector3 lo, hi;  // the capsule's box about its centre
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  SweepWalk walk(shape, a, b, cb);
  w->world().getBroadphase()->rayTest(f, t, walk, lo, hi);
  if (!cb.hasHit()) return false;
  out.fraction = cb.m_closestHitFraction;
  out.normal = bt::V(cb.m_hitNormalWorld.normalized());
  out.point = bt::V(cb.m_hitPointWorld);
  return true;
}

// Whether the ground at a contact on the capsule's rim is walkable: a step's
// edge touches the rim at a slant, but the surface beyond it is flat.
bool CharacterController::surfaceNormal(Vector3 point, Vector3 outward, Vector3& n) const {
  auto* w = world_;
  if (!w) return false;
  Vector3 from = point + kUp * 0.05f + outward * 0.01f;
  Vector3 to = from - kUp * 0.1f;
  RayCB cb(bt::V(from), bt::V(to), object_.get(), mask_);
  w->world().rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
  if (!cb.hasHit()) return false;
  n = bt::V(cb.m_hitNormalWorld.normalized());
  return true;
}

bool CharacterController::surfaceWalkable(Vector3 point, Vector3 outward) const {
  Vector3 n;
  return surfaceNormal(point, outward, n) && walkable(n);
}

// Moves along `motion`, sliding along what blocks it. In the side pass,
// surfaces too steep to walk block like walls (their slope does not lift).
Vector3 CharacterController::slide(Vector3 pos, Vector3 motion, bool sidePass, float edgeLimitY, int& flags) const {
  Vector3 rem = motion;
  const Vector3 original = motion;
  for (int i = 0; i < kSlideIterations; ++i) {
    float len = rem.magnitude();
    if (len < 1e-6f) break;
    Sweep s;
    if (!sweep(pos, pos + rem, s)) {
      pos += rem;
      break;
    }
    Vector3 dir = rem / len;
    float travel = std::max(0.0f, s.fraction * len - skinWidth);
    pos += dir * travel;
    rem = dir * (len - travel);
    Vector3 n = s.normal;
    if (sidePass) {
      // The rounded bottom meets the edge of a ledge at a walkable slant; the
      // ledge is climbed only up to the step offset, above it it is a wall.
      bool ledge = false;
      if (walkable(n) && s.point.y > edgeLimitY) {
        Vector3 outward{s.point.x - pos.x, 0, s.point.z - pos.z};
        outward = outward.sqrMagnitude() > 1e-8f ? outward.normalized() : Vector3{};
        Vector3 surf;
        ledge = !surfaceNormal(s.point, outward, surf) || surf.y > n.y + 0.02f;
      }
      if (walkable(n) && !ledge) {
        flags |= CollisionBelow;
      } else {
        flags |= CollisionSides;
        Vector3 flat{n.x, 0, n.z};
        if (flat.sqrMagnitude() > 1e-8f) n = flat.normalized();
      }
    } else {
      flags |= Vector3::Dot(n, kUp) > 0 ? CollisionBelow : CollisionAbove;
    }
    rem -= n * Vector3::Dot(rem, n);
    // Never turn back against the requested motion (corners).
    if (Vector3::Dot(rem, original) <= 0) break;
  }
  return pos;
}

int CharacterController::Move(Vector3 motion) {
  Transform& t = transform();
  const Vector3 start = capsuleCenter();
  if (!(motion.magnitude() >= minMoveDistance) || !std::isfinite(motion.x + motion.y + motion.z)) {
    velocity_ = {};
    return flags_;
  }
  if (!object_) {
    // Not in a physics world (disabled): a plain move.
    t.setPosition(t.position() + motion);
    velocity_ = Time::deltaTime() > 0 ? motion / Time::deltaTime() : Vector3{};
    return flags_ = CollisionNone;
  }
  world_ = PhysicsWorld::Find();
  mask_ = world_ ? world_->layerCollisionMask(std::clamp(gameObject().layer(), 0, 31)) : 0;
  // The capsule where the transform is now (code may have moved it).
  object_->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), bt::V(start)));

  const Vector3 horiz{motion.x, 0, motion.z};
  const float horizLen = horiz.magnitude();
  const float rise = std::max(0.0f, motion.y);
  const float fall = std::max(0.0f, -motion.y);
  const float tanLimit = std::tan(std::clamp(slopeLimit, 0.0f, 89.0f) * math::Deg2Rad);

  auto attempt = [&](bool allowStep, Vector3& end, int& flags, Vector3& ground, bool& steppedBadly) {
    flags = CollisionNone;
    steppedBadly = false;
    Vector3 p = start;
    // Up: the step height (so a low step is cleared) plus upward motion.
    const float stepUp = allowStep && grounded_ && horizLen > 0 ? std::max(0.0f, stepOffset - skinWidth + 0.005f) : 0;
    const float up = stepUp + rise;
    float raised = 0;
    if (up > 0) {
      Sweep s;
      if (sweep(p, p + kUp * up, s)) {
        raised = std::clamp(s.fraction * up - skinWidth, 0.0f, up);
        if (rise > 0 && raised < up) flags |= CollisionAbove;
      } else {
        raised = up;
      }
      p += kUp * raised;
    }
    const float stepped = std::min(raised, stepUp);
    // Side.
    p = slide(p, horiz, true, start.y - halfHeight() + stepOffset, flags);
    // Down: undo the step, the downward motion, and, while walking on the
    // ground, as far as the slope limit lets the ground drop over the move.
    const float snap = grounded_ && motion.y <= 0 ? horizLen * tanLimit + skinWidth : 0;
    const float down = stepped + fall + snap;
    if (down > 0) {
      Sweep s;
      if (sweep(p, p - kUp * down, s)) {
        float hitDist = s.fraction * down;
        Vector3 outward{s.point.x - p.x, 0, s.point.z - p.z};
        outward = outward.sqrMagnitude() > 1e-8f ? outward.normalized() : Vector3{};
        bool ok = walkable(s.normal) || surfaceWalkable(s.point, outward);
        // Stepping onto a ledge higher than the step offset (its edge caught
        // the rounded bottom) is not a step.
        if (stepped > 0 && s.point.y > start.y - halfHeight() + stepOffset) ok = false;
        if (ok) {
          p -= kUp * std::max(hitDist - skinWidth, -skinWidth);
          flags |= CollisionBelow;
          ground = s.normal;
        } else if (stepped > 0) {
          steppedBadly = true;
        } else {
          // Too steep to stand on: slide down along it.
          float travel = std::max(0.0f, hitDist - skinWidth);
          p -= kUp * travel;
          float left = std::max(0.0f, stepped + fall - travel);
          if (left > 0) p = slide(p, kUp * -left, false, 0, flags);
          flags |= CollisionSides;
          flags &= ~CollisionBelow;
        }
      } else {
        p -= kUp * (stepped + fall);
      }
    }
    end = p;
  };

  Vector3 end, ground{0, 1, 0};
  int flags = 0;
  bool bad = false;
  attempt(true, end, flags, ground, bad);
  if (bad) attempt(false, end, flags, ground, bad);

  grounded_ = (flags & CollisionBelow) != 0;
  groundNormal_ = grounded_ ? ground : kUp;
  flags_ = flags;
  Vector3 delta = end - start;
  t.setPosition(t.position() + delta);
  object_->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), bt::V(end)));
  if (world_) world_->world().updateSingleAabb(object_.get());
  world_ = nullptr;
  posApplied_ = end;
  rotApplied_ = Quaternion::identity();
  velocity_ = Time::deltaTime() > 0 ? delta / Time::deltaTime() : Vector3{};
  return flags_;
}

bool CharacterController::SimpleMove(Vector3 speed) {
  const float dt = Time::deltaTime();
  float g = PhysicsWorld::Find() ? PhysicsWorld::Find()->gravity().y : -9.81f;
  fallSpeed_ = grounded_ ? 0 : fallSpeed_ + g * dt;
  Move(Vector3{speed.x, 0, speed.z} * dt + Vector3{0, (fallSpeed_ + (grounded_ ? g * dt : 0)) * dt, 0});
  return grounded_;
}

}  // namespace eng
