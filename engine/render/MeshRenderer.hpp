#pragma once
// A mesh renderer: material (shared and per-object instance) and local bounds.
// The mesh itself is data for the drawing backend.
#include "engine/render/Renderer.hpp"

namespace eng {

class MeshRenderer : public Renderer {
  CG_OBJECT(MeshRenderer)
 public:
  // Bounds of the mesh in local space.
  Bounds localBounds{Vector3{}, Vector3{1, 1, 1}};
  Bounds bounds() const override;
};

}  // namespace eng
