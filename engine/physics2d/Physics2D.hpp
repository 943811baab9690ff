#pragma once
// The 2D physics world (Box2D) and its queries.
//
// Each physics step: bodies and shapes are synced from the transforms that
// changed (Transform::changeCount; a circle that grows with its transform's
// scale changes its radius in place, so its contacts carry on), the world steps, dynamic bodies write back, and
// the contacts that began or ended are delivered to behaviours.
//
// Point queries rank colliders topmost first by engine/render's PickOrder
// (colliders whose object has no SpriteRenderer - invisible tap areas - first,
// then sorting layer and sorting order of the object's SpriteRenderer) and,
// among equals, the one whose centre is nearest.
//
// Taps: TapTarget is the 2D half of engine/pointer's routing. Only objects
// with a behaviour whose type overrides OnTapped (enabled or not) compete,
// trigger colliders included; of those the topmost wins.
#include <memory>
#include <vector>

#include "engine/math/Vector.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/scene/LayerMask.hpp"
#include "engine/physics2d/Body2D.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/SlotList.hpp"
#include "engine/scene/LayerMask.hpp"

class b2World;

namespace eng {

// Whether a query reports trigger colliders: as the world's
// queriesHitTriggers says, or regardless of it.
enum class QueryTriggers { World, Include, Exclude };

class Physics2DWorld : public EngineSystem {
 public:
  Physics2DWorld();
  ~Physics2DWorld() override;

  void OnPhysicsWorldStep(Engine& e, float dt) override;

  Vector2 gravity() const;
  void setGravity(Vector2 g);
  bool queriesHitTriggers = true;
  // Off by default (see the constructor); on for fast-flying dynamic bodies.
  void setContinuousPhysics(bool on);

  // Colliders at a point, topmost first (see above); layer mask of objects.
  std::vector<Collider2D*> OverlapPointAll(Vector2 p, int layerMask = LayerMask::kAll,
                                          QueryTriggers triggers = QueryTriggers::World);
  Collider2D* OverlapPoint(Vector2 p, int layerMask = LayerMask::kAll, QueryTriggers triggers = QueryTriggers::World);
  // The collider a tap at this world point goes to (trigger colliders
  // included, whatever queriesHitTriggers says), or null.
  Collider2D* TapTarget(Vector2 p);

  // Brings every body and shape up to date with the transforms.
  void SyncTransforms();
  size_t colliderCount() const { return colliders_.size(); }

  // Component bookkeeping.
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  void AddBody(Body2D& rb);
  void RemoveBody(Body2D& rb);

  // Of the engine running `c` (Engine::For); Get makes it.
  static Physics2DWorld* Find(const Component* c = nullptr);
  static Physics2DWorld& Get(const Component* c = nullptr);

 private:
  struct Listener;
  struct Contact {
    Ref<Collider2D> a, b;
    bool begin;
  };
  b2Fixture* makePlaceholder();
  void attach(Collider2D& c);
  void detach(Collider2D& c);
  void syncCollider(Collider2D& c, const Matrix4x4& localToWorld, uint64_t changeCount);
  void syncBody(Body2D& rb);
  void deliver(Engine& e);

  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  SlotList<Collider2D, &Collider2D::slot_> colliders_;
  std::vector<const Transform*> colliderTransforms_;  // colliders_[i]'s transform, for the sync
  std::vector<Body2D*> bodies_;
  std::vector<Contact> contacts_;
  // Placeholder fixtures holding low broad-phase ids for moving colliders.
  b2Body* reserveBody_ = nullptr;
  std::vector<b2Fixture*> reserve_;
  friend struct Listener;
};

// Static access to the current engine's 2D physics.
class Physics2D {
 public:
  static Collider2D* OverlapPoint(Vector2 p, int layerMask = LayerMask::kAll);
  static std::vector<Collider2D*> OverlapPointAll(Vector2 p, int layerMask = LayerMask::kAll);
  static Vector2 gravity();
  static void setGravity(Vector2 g);
  static void SyncTransforms();
};

}  // namespace eng
