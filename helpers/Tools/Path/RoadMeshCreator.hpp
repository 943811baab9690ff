#pragma once
// A road along a BezierPath: a flat band `roadWidth` across and `thickness`
// deep, written into its object's MeshFilter as a mesh of two sub-meshes,
// 0 the top surface and 1 the sides and bottom, so the MeshRenderer's
// materials 0 and 1 (a road and its kerb) show.
//
// UVs: u runs 0..1 across each face, v is the distance along the path times
// `textureTiling`, so a texture repeats every 1 / textureTiling units.
// The mesh is rebuilt when the path's points, its closed flag, the transforms
// or these fields change (checked each frame, and in preview).
#include <vector>

#include "engine/math/Matrix4x4.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/scene/Behaviour.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"

namespace SorvelLibrary::Tools::Paths {

class RoadMeshCreator : public eng::Behaviour {
  CG_OBJECT(RoadMeshCreator)
 public:
  // The path to follow; empty means the BezierPath on this object.
  eng::Ref<BezierPath> pathCreator;
  float roadWidth = 4;
  float thickness = 0.15f;
  float textureTiling = 0.25f;  // v units per unit of length
  float segmentsPerUnit = 1;    // cross sections per unit of length (at least 2 per path segment)

  // Builds now if anything changed; false (an error logged) without a usable path.
  bool Refresh();
  // The generated mesh (owned by the engine's assets), or null before the first build.
  eng::Mesh* mesh() const { return mesh_; }
  // Builds the mesh in `space` (world -> mesh local) without touching any component.
  static bool Build(const BezierPath& path, float width, float thickness, float tiling, float segmentsPerUnit,
                    const eng::Matrix4x4& space, eng::Mesh& out);

  void OnCreate() override { Refresh(); }
  void OnFrame() override { Refresh(); }
  void OnDrawGuides() override { Refresh(); }

 private:
  BezierPath* Path() const;
  eng::Mesh* mesh_ = nullptr;
  std::vector<eng::Vector3> builtPoints_;
  bool builtClosed_ = false;
  float builtParams_[4] = {};
  eng::Matrix4x4 builtPathMatrix_, builtOwnMatrix_;
  bool built_ = false;
  bool reported_ = false;
};

}  // namespace SorvelLibrary::Tools::Paths
