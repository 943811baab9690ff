#pragma once
// Which mesh an object draws; its MeshRenderer says with which materials.
#include "engine/render/Mesh.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

class MeshFilter : public Component {
  CG_OBJECT(MeshFilter)
 public:
  // Stored as "mesh": an asset path (a model's mesh, or primitives/Cube ...).
  Ref<Mesh> sharedMesh;
  Mesh* mesh() const { return sharedMesh.get(); }
  void setMesh(Mesh* m) { sharedMesh = m; }
};

}  // namespace eng
