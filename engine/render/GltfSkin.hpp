#pragma once
// The glTF importer's skins and morph targets (GltfSkin.cpp), called from
// GltfModel.cpp: per primitive the joints, weights and target offsets; per
// model the skins (joints, inverse bind matrices) and default morph weights;
// per template the SkinnedMeshRenderer's bones. Internal to the importer.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/GltfModel.hpp"
#include "engine/render/Mesh.hpp"

namespace tinygltf {
class Model;
struct Primitive;
}  // namespace tinygltf

namespace eng {

class SceneObject;

namespace gltf {

// An accessor's elements as floats (normalised integers scaled to 0..1,
// others as their value), checked against its buffer by the importer.
struct FloatAccessor {
  int components = 0;
  int componentType = 0;
  bool normalized = false;
  size_t count = 0;
  std::vector<float> values;  // count x components
};
using AccessorReader = std::function<FloatAccessor(int accessor, const std::string& what)>;

// One primitive's skin and morph streams, in our axes.
struct DeformStreams {
  std::vector<std::array<uint16_t, 4>> joints;
  std::vector<Vector4> weights;
  std::vector<BlendShape> targets;
  // The vertices of an unwelded primitive: element i becomes order[i]'s.
  void Remap(const std::vector<uint32_t>& order);
};
// What a primitive's skin and morph streams take per vertex, before they are read.
size_t DeformBytesPerVertex(const tinygltf::Primitive& p);

// Reads JOINTS_0 / WEIGHTS_0 (weights normalised; none: joint 0 with weight
// 1) and the morph targets; a second joint set is dropped (counted in
// `droppedSets`). Throws std::runtime_error naming `what` on a bad stream.
void ReadDeformStreams(const tinygltf::Primitive& p, size_t vertices,
                       const std::string& what, const AccessorReader& read, DeformStreams& out, size_t* droppedSets);
// Appends a primitive's streams to the mesh being joined; `skinned` and
// `targets` are what the mesh's primitives hold at most (a primitive without
// them gets joint 0 with weight 1, and zero offsets).
void AppendDeformStreams(DeformStreams& s, size_t vertices, bool skinned, size_t targets, Mesh& mesh);

// The skins and the nodes that use them (NodeData::skin), the meshes' and
// nodes' default morph weights; before the meshes are read.
// At most 4 x maxNodes joints in all skins (`read` is capped at maxNodes elements).
void ReadSkins(const tinygltf::Model& m, const AccessorReader& read, size_t maxNodes, GltfModelData& out);
// Gives mesh `mi` the bind poses of the first skin it is drawn with (none:
// its joints and weights are dropped, with a warning); before it is validated.
void AssignBindPoses(size_t mi, Mesh& mesh, GltfModelData& out);
// The bones and root bone of every SkinnedMeshRenderer in a built template,
// from the objects made for the nodes (`objectOf[node]`).
void BindSkins(const GltfModelData& data, const std::vector<SceneObject*>& objectOf);

}  // namespace gltf
}  // namespace eng
