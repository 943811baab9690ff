/*
 * Turns collider settings into Bullet shapes in two stages. shapeKey boils the sizes at a given
 * scale down to six floats, and buildShape makes the shape from those floats, plus the vertex data
 * for a mesh. PhysicsWorld keeps the last key and builds again when a new one differs, so whatever
 * affects a shape has to show in its key or be flagged through invalidateShape. Enabling a
 * collider registers it with the world; disabling or destroying it takes it out.
 */
#include "engine/physics3d/Collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics3d/BulletConvert.hpp"
#include "engine/physics3d/PhysicsLimits.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(Collider, Behaviour, "Collider") {
  b.field("isTrigger", &Collider::isTrigger);
  b.bounded("center", &Collider::center, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("friction", &Collider::friction, -physics::kMaxAmount, physics::kMaxAmount);
  b.bounded("bounciness", &Collider::bounciness, -physics::kMaxAmount, physics::kMaxAmount);
}
CG_DEFINE_TYPE(BoxCollider, Collider, "BoxCollider") {
  // Negative sizes are let through because shapeKey takes the absolute value and raises the half
  // size to at least 1e-4.
  b.bounded("size", &BoxCollider::size, -physics::kMaxSize, physics::kMaxSize);
}
CG_DEFINE_TYPE(SphereCollider, Collider, "SphereCollider") {
  b.bounded("radius", &SphereCollider::radius, -physics::kMaxSize, physics::kMaxSize);
}
CG_DEFINE_TYPE(CapsuleCollider, Collider, "CapsuleCollider") {
  b.bounded("radius", &CapsuleCollider::radius, -physics::kMaxSize, physics::kMaxSize);
  b.bounded("height", &CapsuleCollider::height, -physics::kMaxSize, physics::kMaxSize);
  // Has no range here; shapeKey clamps it to 0..2 before using it as an axis index.
  b.field("direction", &CapsuleCollider::direction);
}
CG_DEFINE_TYPE(MeshCollider, Collider, "MeshCollider") {
  b.field("convex", &MeshCollider::convex);
  b.field("mesh", &MeshCollider::sharedMesh);
}
CG_DEFINE_TYPE(PlaneCollider, Collider, "PlaneCollider") {}

Collider::Collider() = default;
Collider::~Collider() {
  // slot_ is -1 once the collider is out of the world, or once the world itself is gone, so
  // nothing is removed twice.
  if (slot_ >= 0)
    if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

void Collider::OnEnabled() { PhysicsWorld::Get().AddCollider(*this); }
void Collider::OnDisabled() {
  // Find, unlike Get, may give null, so a collider can be disabled while there is no engine or
  // physics world left.
  if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(*this);
}

Bounds Collider::bounds() const {
  if (!shape_) return Bounds(transform().position(), {});
  btTransform x;
  // The pose comes from the Bullet object, not the transform, so the box shows the last synced
  // state. A collider inside a compound adds its child offset to the body's pose; one with no
  // shape, object or body gives an empty box at its transform.
  if (object_) {
    x = object_->getWorldTransform();
  } else if (body_ && body_->body()) {
    x = body_->body()->getWorldTransform();
    if (childIndex_ >= 0 && body_->body()->getCollisionShape()->isCompound())
      x = x * static_cast<const btCompoundShape*>(body_->body()->getCollisionShape())->getChildTransform(childIndex_);
  } else {
    return Bounds(transform().position(), {});
  }
  btVector3 lo, hi;
  shape_->getAabb(x, lo, hi);
  Vector3 l = bt::V(lo), h = bt::V(hi);
  return Bounds((l + h) * 0.5f, h - l);
}

namespace {
float Abs(float v) { return std::fabs(v); }
// A zero size becomes 1e-4. NaN passes through, because std::max returns its first argument when
// the comparison is false; PhysicsWorld::makeShape then refuses the key.
float Pos(float v) { return std::max(v, 1e-4f); }
}  // namespace

// ---------------------------------------------------------------- box
void BoxCollider::shapeKey(Vector3 s, float k[6]) const {
  // Bullet boxes take half sizes: a size of 2 at scale 3 gives 3.
  k[0] = Pos(Abs(size.x * s.x) * 0.5f);
  k[1] = Pos(Abs(size.y * s.y) * 0.5f);
  k[2] = Pos(Abs(size.z * s.z) * 0.5f);
  k[3] = k[4] = k[5] = 0;
}
std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const float k[6]) const {
  return std::make_unique<btBoxShape>(btVector3(k[0], k[1], k[2]));
}

// ---------------------------------------------------------------- sphere
void SphereCollider::shapeKey(Vector3 s, float k[6]) const {
  // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at scale (1, 4, 2)
  // gives 2.
  k[0] = Pos(Abs(radius) * std::max({Abs(s.x), Abs(s.y), Abs(s.z)}));
  k[1] = k[2] = k[3] = k[4] = k[5] = 0;
}
std::unique_ptr<btCollisionShape> SphereCollider::buildShape(const float k[6]) const {
  return std::make_unique<btSphereShape>(k[0]);
}

// ---------------------------------------------------------------- capsule
void CapsuleCollider::shapeKey(Vector3 s, float k[6]) const {
  int d = std::clamp(direction, 0, 2);
  float axis = Abs(s[d]);
  // The two axes other than d, found by wrapping: for d = 1 they are 2 and 0. With radius 0.5,
  // height 2 and scale (2, 3, 1), across is 2, so the radius is 1 and the straight part is 2 x 3 -
  // 2 = 4.
  float across = std::max(Abs(s[(d + 1) % 3]), Abs(s[(d + 2) % 3]));
  k[0] = Pos(Abs(radius) * across);
  k[1] = std::max(0.0f, Abs(height) * axis - 2 * k[0]);  // straight part
  k[2] = static_cast<float>(d);
  k[3] = k[4] = k[5] = 0;
}
std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(const float k[6]) const {
  switch (static_cast<int>(k[2])) {
    case 0: return std::make_unique<btCapsuleShapeX>(k[0], k[1]);
    case 2: return std::make_unique<btCapsuleShapeZ>(k[0], k[1]);
    default: return std::make_unique<btCapsuleShape>(k[0], k[1]);
  }
}

// ---------------------------------------------------------------- mesh
struct MeshCollider::TriangleData {
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  // The Bullet shape keeps a pointer to this array, which in turn points into the two vectors
  // above. All three must outlive the shape, and the vectors must not grow once the array is
  // filled.
  btTriangleIndexVertexArray array;
};

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
  std::vector<uint32_t> kept;
  kept.reserve(indices.size());
  size_t dropped = 0;
  // Steps over whole triangles; with 7 indices it visits 0 and 3, and the seventh is left as the
  // partial triangle reported below.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] < vertices.size() && indices[i + 1] < vertices.size() && indices[i + 2] < vertices.size()) {
      kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
    } else {
      ++dropped;
    }
  }
  // Has to run before the move below, as the message reads the vertex count.
  if (dropped || indices.size() % 3)
    Log::Error("MeshCollider on '" + gameObject().name() + "': " + std::to_string(dropped) +
               " triangles with indices past the " + std::to_string(vertices.size()) + " vertices" +
               (indices.size() % 3 ? " and a partial triangle" : "") + " were dropped");
  vertices_ = std::move(vertices);
  indices_ = std::move(kept);
  ++version_;
  invalidateShape();
}

const Mesh* MeshCollider::source() const {
  // sharedMesh wins over SetMesh's data, which wins over the MeshFilter. SetMesh with no vertices
  // therefore hands the choice back to the MeshFilter.
  if (sharedMesh) return sharedMesh.get();
  if (!vertices_.empty()) return nullptr;
  auto* mf = GetComponent<MeshFilter>();
  return mf ? mf->mesh() : nullptr;
}

void MeshCollider::shapeKey(Vector3 s, float k[6]) const {
  const Mesh* m = source();
  // The sign of the scale is kept, so a mirrored object gets a mirrored mesh.
  k[0] = s.x;
  k[1] = s.y;
  k[2] = s.z;
  k[3] = convex ? 1.0f : 0.0f;
  // Which data, and which revision of it.
  k[4] = m ? static_cast<float>((m->revision() & 0xfffff) + 1) * (m == sharedMesh.get() ? 1 : -1)
           : -static_cast<float>(version_ & 0xfffff) - 1e7f;
  // The entry before this one keeps the three sources in separate ranges: 1 to 1048576 for
  // sharedMesh, the same negated for a MeshFilter's mesh, and -10000000 downwards for SetMesh.
  // Floats hold whole numbers of that size exactly, so a step of one revision changes the key.
  k[5] = static_cast<float>(m ? m->vertices.size() : vertices_.size());
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(const float k[6]) const {
  btVector3 scale(k[0], k[1], k[2]);
  const Mesh* m = source();
  const std::vector<Vector3>& vertices = m ? m->vertices : vertices_;
  std::vector<uint32_t> meshIndices;
  if (m) {
    // A mesh's indices are checked like SetMesh's: out-of-range triangles go.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
      if (m->indices[i] < vertices.size() && m->indices[i + 1] < vertices.size() && m->indices[i + 2] < vertices.size())
        meshIndices.insert(meshIndices.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
  }
  const std::vector<uint32_t>& indices = m ? meshIndices : indices_;
  // A mesh left without a usable triangle also takes the hull path, even when convex is off.
  if (convex || indices.empty()) {
    if (vertices.empty()) return std::make_unique<btEmptyShape>();
    if (vertices.size() > physics::kMaxConvexHullVertices) {
      Log::Error("MeshCollider on '" + gameObject().name() + "': convex: the mesh has " +
                 std::to_string(vertices.size()) + " vertices, more than the " +
                 std::to_string(physics::kMaxConvexHullVertices) + " a convex hull is made from; it has no shape");
      RunReport::Note(RunReport::Fault::BudgetRefused);
      return std::make_unique<btEmptyShape>();
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // false puts off the bounding box update, which would otherwise run for every point;
    // recalcLocalAabb does it once after the loop.
    for (const Vector3& v : vertices) hull->addPoint(bt::V(v) * scale, false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
  }
  auto data = std::make_unique<TriangleData>();
  data->vertices.reserve(vertices.size());
  for (const Vector3& v : vertices) data->vertices.push_back(bt::V(v) * scale);
  data->indices.assign(indices.begin(), indices.end());
  btIndexedMesh im;
  im.m_numTriangles = static_cast<int>(data->indices.size() / 3);
  // Moving data into triangles_ later keeps these addresses valid: only the owning pointer moves,
  // not the buffers.
  im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
  im.m_triangleIndexStride = 3 * sizeof(int);
  im.m_numVertices = static_cast<int>(data->vertices.size());
  im.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
  im.m_vertexStride = sizeof(btVector3);
  im.m_indexType = PHY_INTEGER;
  im.m_vertexType = PHY_FLOAT;
  data->array.addIndexedMesh(im, PHY_INTEGER);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(&data->array, true);
  // The shape built before is released by its owner after this returns (or
  // at the body's rebuild), so its data lives one build longer.
  previousTriangles_ = std::move(triangles_);
  triangles_ = std::move(data);
  return shape;
}

// ---------------------------------------------------------------- plane
void PlaneCollider::shapeKey(Vector3, float k[6]) const {
  // The key is constant, so scale has no effect on a plane; its position and facing come from the
  // object's pose.
  for (int i = 0; i < 6; ++i) k[i] = 0;
}
std::unique_ptr<btCollisionShape> PlaneCollider::buildShape(const float[6]) const {
  return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
}

}  // namespace eng
