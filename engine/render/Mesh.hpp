#pragma once
// A mesh: vertex streams, 32-bit triangle indices split into sub-meshes, and
// bounds. Data only; the backend uploads it to GPU buffers once and again
// only when its revision changes. Triangles wind clockwise seen from their
// front (the side their normals face).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.hpp"
#include "engine/math/Bounds.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Matrix4x4.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/Material.hpp"  // Vector4

namespace eng {

enum class PrimitiveType { Plane = 0, Quad = 1, Cube = 2, Sphere = 3, Cylinder = 4, Capsule = 5 };

// A morph target: offsets added to the base streams, scaled by the
// renderer's weight for it (an empty stream offsets nothing).
struct BlendShape {
  std::string name;
  std::vector<Vector3> deltaVertices, deltaNormals, deltaTangents;
};

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

class Mesh : public Asset {
  CG_OBJECT(Mesh)
 public:
  Mesh() = default;

  // Every stream but `vertices` may be empty: missing normals draw as +y,
  // missing UVs as 0, missing colours as white; missing tangents are made
  // from screen-space derivatives where a normal map needs them.
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;  // xyz direction, w handedness (+1 / -1)
  std::vector<Vector2> uv;
  std::vector<Vector2> uv2;  // a second UV set (a model's TEXCOORD_1)
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  // Ranges of `indices`; empty means one sub-mesh of every index.
  std::vector<SubMesh> subMeshes;

  // Skinning (all three empty for a rigid mesh): per vertex four joints (into
  // the skin's joints) and their weights, summing to 1; per joint the bind
  // pose, from mesh space into that joint's space.
  std::vector<std::array<uint16_t, 4>> boneIndices;
  std::vector<Vector4> boneWeights;
  std::vector<Matrix4x4> bindposes;
  std::vector<BlendShape> blendShapes;
  bool skinned() const { return !boneWeights.empty(); }

  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh subMesh(int i) const;
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  // Tangents from positions, normals and UVs (for normal-mapped materials).
  void RecalculateTangents();
  // Checks the streams agree in length and every index is in range; "" when fine.
  std::string Validate() const;
  // Call after changing the streams: bounds are recomputed and GPU copies refreshed.
  void Apply();
  uint32_t revision() const { return revision_; }

  // Built-in shapes, one unit across (plane: 10 x 10 on the xz plane, facing +y;
  // quad: 1 x 1 on the xy plane, facing -z, towards a default camera).
  static std::unique_ptr<Mesh> CreatePrimitive(PrimitiveType type);
  // The shared built-in mesh of a type (owned by the current engine's assets),
  // also reachable by asset path "primitives/<Name>" (Plane, Quad, Cube, ...).
  static Mesh* Primitive(PrimitiveType type);

 private:
  Bounds bounds_;
  uint32_t revision_ = 0;
};

}  // namespace eng
