#pragma once
// A mesh renderer whose mesh is bent by a skeleton: `bones[i]` is the joint
// that the mesh's bind pose i belongs to (a model's node objects, set by the
// importer). The mesh pass skins it on the GPU with one joint matrix per
// bone: the bone's world matrix times its bind pose, relative to this object
// (whose own matrix the pass applies as for any mesh). A mesh that is not
// skinned, a bone list that does not match its bind poses, or more than
// kMaxSkinJoints bones draw unbent, in the bind pose.
#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Skinning.hpp"

namespace eng {

class Transform;

class SkinnedMeshRenderer : public MeshRenderer {
  CG_OBJECT(SkinnedMeshRenderer)
 public:
  Ref<Transform> rootBone;  // the skeleton's top (informative: the bones carry the pose)
  std::vector<Ref<Transform>> bones;

  // Whether the pass bends the mesh (see above).
  bool drawsSkinned() const;
  // The joint matrices relative to this object, one per bone (a bone gone:
  // identity, the bind pose); recomputed only after a bone or this object moved.
  const std::vector<Matrix4x4>& jointMatrices() const;
  // World bounds from the skeleton: each bone's box of the vertices it
  // weighs, moved with the bone (conservative), while the mesh is bent.
  Bounds bounds() const override;
  const SkinnedMeshRenderer* skinned() const override { return drawsSkinned() ? this : nullptr; }

 private:
  void refresh() const;
  mutable std::vector<Matrix4x4> boneWorld_, joints_;
  // Each bone's parent among the bones listed before it (-1: none), so a
  // world matrix is its parent's times one local matrix.
  mutable std::vector<const Transform*> parentsOf_;
  mutable std::vector<int> parentIndex_;
  mutable std::vector<Bounds> boxes_;
  mutable const Mesh* boxesOf_ = nullptr;
  mutable uint32_t boxesRevision_ = 0;
  mutable uint64_t poseKey_ = ~uint64_t{0};
  mutable Bounds bounds_;
};

}  // namespace eng
