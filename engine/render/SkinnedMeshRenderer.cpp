/*
 * Turns the current bone transforms into joint matrices and a world box, and caches both.
 * jointMatrices() and bounds() go through refresh(), which rebuilds them when its pose key changes
 * and otherwise returns early. Bone parent links and per-joint boxes are cached separately, since
 * moving a bone within the same hierarchy invalidates neither.
 */
#include "engine/render/SkinnedMeshRenderer.hpp"

#include <unordered_map>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/BoundsUtil.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(SkinnedMeshRenderer, MeshRenderer, "SkinnedMeshRenderer") {
  b.field("rootBone", &SkinnedMeshRenderer::rootBone);
  b.field("bones", &SkinnedMeshRenderer::bones);
}

// The counts must match exactly because bone i is paired with bind pose i: 20 bones against 21
// bind poses draw unbent.
bool SkinnedMeshRenderer::drawsSkinned() const {
  const Mesh* m = mesh();
  return m && m->skinned() && !bones.empty() && bones.size() == m->bindposes.size() &&
         bones.size() <= static_cast<size_t>(kMaxSkinJoints);
}

// The pose is keyed by the change counts of the bones and of this object
// (they only grow, so an equal sum means nothing moved) and by the mesh.
void SkinnedMeshRenderer::refresh() const {
  const Mesh* m = mesh();
  uint64_t key = transform().changeCount() * 31 + (m ? m->revision() : 0) + bones.size();
  // The + 1 keeps a live bone whose change count is 0 distinct from a null one.
  for (const Ref<Transform>& b : bones) key += b ? b->changeCount() + 1 : 0;
  key ^= reinterpret_cast<uintptr_t>(m);
  if (key == poseKey_ && joints_.size() == bones.size()) return;
  poseKey_ = key;
  if (m != boxesOf_ || (m && m->revision() != boxesRevision_)) {
    boxes_ = m ? JointBoxes(*m) : std::vector<Bounds>{};
    boxesOf_ = m, boxesRevision_ = m ? m->revision() : 0;
  }
  bool sameBones = parentsOf_.size() == bones.size();
  for (size_t i = 0; sameBones && i < bones.size(); ++i) sameBones = parentsOf_[i] == bones[i].get();
  if (!sameBones) {
    parentsOf_.resize(bones.size());
    parentIndex_.assign(bones.size(), -1);
    std::unordered_map<const Transform*, int> at;
    for (size_t i = 0; i < bones.size(); ++i) {
      const Transform* b = parentsOf_[i] = bones[i].get();
      if (!b) continue;
      // The map holds only bones already visited, so a parent's index is below its child's and its
      // world matrix is ready when the loop below needs it. A child listed before its parent keeps
      // -1 and takes its full world matrix instead.
      if (auto it = at.find(b->parent()); it != at.end()) parentIndex_[i] = it->second;
      at.emplace(b, static_cast<int>(i));
    }
  }
  const Matrix4x4 toLocal = transform().worldToLocalMatrix();
  const Matrix4x4 toWorld = transform().localToWorldMatrix();
  boneWorld_.resize(bones.size());
  joints_.resize(bones.size());
  bool any = false;
  Bounds world;
  for (size_t i = 0; i < bones.size(); ++i) {
    const Transform* b = bones[i].get();
    const bool posed = b && m && i < m->bindposes.size();
    if (!posed) boneWorld_[i] = toWorld;
    else if (parentIndex_[i] >= 0 && b->parent() == parentsOf_[static_cast<size_t>(parentIndex_[i])])  // not reparented since
      boneWorld_[i] = boneWorld_[static_cast<size_t>(parentIndex_[i])] *
                      Matrix4x4::TRS(b->localPosition(), b->localRotation(), b->localScale());
    else
      boneWorld_[i] = b->localToWorldMatrix();
    // With this object at x = 10, a bone at x = 12 and a bind pose shifting by -2, the joint
    // shifts by -10 + 12 - 2 = 0; moving the bone to 13 shifts its vertices by 1.
    joints_[i] = posed ? toLocal * boneWorld_[i] * m->bindposes[i] : Matrix4x4::identity();
    if (i >= boxes_.size() || boxes_[i].extents.x < 0) continue;
    // A gone bone leaves its vertices where the bind pose has them, in this object's space.
    const Bounds wb = posed ? WorldBounds(boneWorld_[i], boxes_[i])
                            : WorldBounds(toWorld, m && i < m->bindposes.size()
                                                       ? WorldBounds(m->bindposes[i].inverseAffine(), boxes_[i])
                                                       : boxes_[i]);
    if (!any) world = wb, any = true;
    else world.Encapsulate(wb);
  }
  bounds_ = any ? world : MeshRenderer::bounds();
}

const std::vector<Matrix4x4>& SkinnedMeshRenderer::jointMatrices() const {
  refresh();
  return joints_;
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!drawsSkinned()) return MeshRenderer::bounds();
  refresh();
  return bounds_;
}

}  // namespace eng
