#pragma once
// GPU copies of meshes: one vertex array per mesh with interleaved vertex and
// index buffers, uploaded on first use and again only when the mesh's
// revision changes. Entries hold a Ref, as texture uploads do. A skinned
// mesh has a second buffer of joints and weights, so rigid meshes keep
// their layout.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/Object.hpp"

namespace eng {
class Mesh;
}

namespace eng::gl {

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  unsigned skinVbo = 0;  // joints and weights (attributes 10, 11), for a skinned mesh only
  uint32_t revision = 0;
  uint32_t indexCount = 0;
  Ref<Mesh> ref;
};

class GlMeshes {
 public:
  // `instanceBuffer` carries per-instance model matrices (attributes 5-8);
  // each vertex array is bound to it once, the offset is set per draw.
  explicit GlMeshes(unsigned instanceBuffer) : instances_(instanceBuffer) {}
  ~GlMeshes();
  GlMeshes(const GlMeshes&) = delete;
  GlMeshes& operator=(const GlMeshes&) = delete;

  // Null for a mesh that fails Mesh::Validate (one error per mesh revision).
  const GpuMesh* Get(const Mesh& m);
  // Drops uploads whose mesh is gone.
  void Collect();
  int uploadsSinceStart() const { return uploads_; }

  // Points the instance attributes of the bound vertex array at instance `first`.
  static void SetInstanceOffset(size_t first);

 private:
  std::unordered_map<const Mesh*, GpuMesh> entries_;
  std::vector<float> scratch_;
  unsigned instances_;
  int uploads_ = 0;
};

}  // namespace eng::gl
