#pragma once
// 3D colliders. An enabled collider on an active object is part of the
// physics world: a shape of the nearest Rigidbody at or above its object, or
// a static object of its own that follows its transform. Trigger colliders
// always have an object of their own (moved with their body, if any): they
// report overlaps and push nothing.
//
// Shapes are sized in the object's local units and scaled by its lossy scale;
// a change of size or scale rebuilds the shape at the next physics step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/scene/Behaviour.hpp"

class btCollisionShape;

class btCollisionObject;

namespace eng {

class Rigidbody;
class PhysicsWorld;

class Collider : public Behaviour {
  CG_OBJECT(Collider)
 public:
  bool isTrigger = false;
  // Local offset of the shape from the object's origin.
  Vector3 center;
  // Surface: friction coefficient and restitution (0..1).
  float friction = 0.6f;
  float bounciness = 0;

  Collider();
  ~Collider() override;
  // The body this collider moves with (null: static).
  Rigidbody* attachedRigidbody() const { return body_; }
  // World-space box around the shape as the physics world has it.
  Bounds bounds() const;

  void OnEnabled() override;
  void OnDisabled() override;

 protected:
  friend class PhysicsWorld;
  friend class CharacterController;
  // Shape parameters at this scale; a change rebuilds the shape.
  virtual void shapeKey(Vector3 scale, float out[6]) const = 0;
  virtual std::unique_ptr<btCollisionShape> buildShape(const float key[6]) const = 0;
  // Concave shapes (triangle meshes, planes) cannot be part of a moving body.
  virtual bool staticOnly() const { return false; }
  // Marks the shape for a rebuild (mesh data changed).
  void invalidateShape() { keyValid_ = false; }

 private:
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static, trigger or controller
  float key_[6] = {};
  bool keyValid_ = false;
  Rigidbody* body_ = nullptr;  // body whose compound holds the shape
  int childIndex_ = -1;        // in that body's compound (-1: the body's shape itself)
  bool triggerApplied_ = false;
  int layerApplied_ = -1;
  Vector3 posApplied_;
  Quaternion rotApplied_{0, 0, 0, 0};
  int32_t slot_ = -1;
};

class BoxCollider : public Collider {
  CG_OBJECT(BoxCollider)
 public:
  Vector3 size{1, 1, 1};

 protected:
  void shapeKey(Vector3 scale, float out[6]) const override;
  std::unique_ptr<btCollisionShape> buildShape(const float key[6]) const override;
};

class SphereCollider : public Collider {
  CG_OBJECT(SphereCollider)
 public:
  float radius = 0.5f;

 protected:
  void shapeKey(Vector3 scale, float out[6]) const override;
  std::unique_ptr<btCollisionShape> buildShape(const float key[6]) const override;
};

// A capsule along the local axis `direction` (0 x, 1 y, 2 z); `height`
// includes both caps.
class CapsuleCollider : public Collider {
  CG_OBJECT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2;
  int direction = 1;

 protected:
  void shapeKey(Vector3 scale, float out[6]) const override;
  std::unique_ptr<btCollisionShape> buildShape(const float key[6]) const override;
};

// A collider from a mesh's vertex data: its convex hull (`convex`, works on a
// moving body) or the triangles themselves (static only). The data is the
// mesh given here (`sharedMesh`, stored as "mesh"), else what SetMesh gave,
// else the MeshFilter's mesh on the same object. A mesh whose revision
// changes (Mesh::Apply) is rebuilt at the next physics step.
class MeshCollider : public Collider {
  CG_OBJECT(MeshCollider)
 public:
  bool convex = false;
  Ref<Mesh> sharedMesh;
  MeshCollider();
  ~MeshCollider() override;
  // Local-space vertices and triangle indices (three per triangle). Indices
  // out of range are dropped with an error in the log.
  void SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices);
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }

 protected:
  void shapeKey(Vector3 scale, float out[6]) const override;
  std::unique_ptr<btCollisionShape> buildShape(const float key[6]) const override;
  bool staticOnly() const override { return !convex; }

 private:
  struct TriangleData;
  // The vertex data in use: a mesh's, or SetMesh's (null mesh).
  const Mesh* source() const;
  std::vector<Vector3> vertices_;
  std::vector<uint32_t> indices_;
  mutable std::unique_ptr<TriangleData> triangles_, previousTriangles_;  // the triangle shapes' data
  uint32_t version_ = 0;
};

// An infinite plane through the object's position, facing its local up axis
// (offset by `center`). Static only.
class PlaneCollider : public Collider {
  CG_OBJECT(PlaneCollider)
 protected:
  void shapeKey(Vector3 scale, float out[6]) const override;
  std::unique_ptr<btCollisionShape> buildShape(const float key[6]) const override;
  bool staticOnly() const override { return true; }
};

}  // namespace eng
