#pragma once
// The 3D physics world (Bullet) and its queries.
//
// Each fixed step (engine physics phase, 0.02 s by default): bodies, shapes
// and static colliders are brought up to date with their transforms and
// fields, wheels with their fields, the world steps once, dynamic bodies write
// their poses back, and the contacts that began or ended are delivered:
// OnCollisionBegin / OnCollisionEnd between solid colliders (one side moving),
// OnTriggerBegin / OnTriggerEnd when either is a trigger, to every behaviour
// of both colliders' objects (and of the Rigidbody's object, when the
// collider sits on a child) through the engine's guarded-hook path.
//
// Layers: each collider's object layer; two layers collide unless the
// layer-collision matrix says otherwise (Physics::IgnoreLayerCollision).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "engine/physics3d/WheelCollider.hpp"
#include "engine/math/Ray.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/SlotList.hpp"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btRaycastVehicle;
class btCollisionShape;

namespace eng {

class CharacterController;
class WheelCollider;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

// What a collision hook is told about the other side.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, if any
  Vector3 point;                   // a contact point (world)
  Vector3 normal;                  // from the other collider toward this one
  Vector3 relativeVelocity;        // this side's velocity minus the other's
};

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void OnPhysicsWorldStep(Engine& e, float dt) override;
  void OnPhysicsFrameDone(Engine& e, float alpha) override;

  Vector3 gravity() const { return gravity_; }
  void setGravity(Vector3 g);
  // Whether queries report trigger colliders unless told otherwise.
  bool queriesHitTriggers = true;

  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = -5,
               bool hitTriggers = true);
  // Every collider along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     int layerMask = -5, bool hitTriggers = true);

  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  // Bit b of mask(a): layer a collides with layer b.
  int layerCollisionMask(int layer) const { return layer >= 0 && layer < 32 ? matrix_[layer] : 0; }

  // Brings the world up to date with the transforms and fields. Queries see
  // the world as of the last physics step (and the controllers' moves since),
  // except right after colliders or bodies were added, when they sync first.
  void SyncTransforms();

  // Component bookkeeping.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddWheel(WheelCollider& w);
  void RemoveWheel(WheelCollider& w);
  void BodyShapeChanged(Rigidbody& rb) { rb.shapeDirty_ = true; }
  btDiscreteDynamicsWorld& world() { return *world_; }
  size_t bodyCount() const { return bodies_.size(); }
  size_t colliderCount() const { return colliders_.size(); }
  // The step length bodies' damping is built for.
  float stepLength() const { return stepLength_; }

  static PhysicsWorld* Find();
  static PhysicsWorld& Get();
  static btRaycastVehicle* VehicleObject(void* vehicle);

 private:
  struct Impl;
  struct Vehicle;
  struct Pair {
    uint64_t key;
    Ref<Collider> a, b;
    bool trigger;
    Vector3 point, normal;  // normal from b toward a
    float distance = 0;
  };
  void attach(Collider& c);
  void detach(Collider& c);
  void syncCollider(Collider& c);
  void syncBody(Rigidbody& rb);
  void rebuildBody(Rigidbody& rb);
  void rebuildShape(Rigidbody& rb);
  // The collider's shape, or an empty one when its size at the object's scale
  // passes physics::kMaxShapeSize or is no number: Bullet never gets it.
  static std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const float key[6]);
  void applyFilter(btCollisionObject& o, int layer);
  void refilterAll();
  void syncVehicles(float dt);
  void writeBack();
  void collectContacts();
  void deliver(Engine& e);
  void endPairsOf(Collider& c);

  std::unique_ptr<Impl> impl_;
  btDiscreteDynamicsWorld* world_ = nullptr;
  Vector3 gravity_{0, -9.81f, 0};
  int matrix_[32];
  SlotList<Collider, &Collider::slot_> colliders_;
  SlotList<Rigidbody, &Rigidbody::slot_> bodies_;
  SlotList<WheelCollider, &WheelCollider::slot_> wheels_;
  std::vector<std::unique_ptr<Vehicle>> vehicles_;
  bool vehiclesDirty_ = false;
  // Components added since the last sync: queries sync first, so that fields
  // set right after AddComponent count.
  bool pendingSync_ = false;
  std::vector<Pair> pairs_, nextPairs_;
  struct Event {
    Ref<Collider> a, b;
    bool begin, trigger;
    Vector3 point, normal;
  };
  std::vector<Event> events_;
  float stepLength_ = 0.02f;
  friend class CharacterController;
  friend class WheelCollider;
};

// Static access to the current engine's 3D physics.
class Physics {
 public:
  // Every layer but "Ignore Raycast" (layer 2).
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  static constexpr int kAllLayers = -1;
  static Vector3 gravity();
  static void setGravity(Vector3 g);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      int layerMask = kDefaultRaycastLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = std::numeric_limits<float>::infinity(),
                      int layerMask = kDefaultRaycastLayers);
  // A pointer's ray: Physics::Raycast(Camera::main()->ScreenPointToRay(p), hit, inf, mask).
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                      int layerMask = kDefaultRaycastLayers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
  }
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                            float maxDistance = std::numeric_limits<float>::infinity(),
                                            int layerMask = kDefaultRaycastLayers);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static void SyncTransforms();
};

}  // namespace eng
