/*
 * Blends morph targets, boxes vertices per joint and skins points, all on the CPU from a Mesh's
 * arrays. ChooseBlendShapes picks the targets that BlendShapesInto then adds to the base mesh, so
 * the chosen indices must be valid for that mesh's blendShapes. JointBoxes and SkinPoints walk
 * four joint weights per vertex and do not depend on the blending.
 */
#include "engine/render/Skinning.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Mesh.hpp"

namespace eng {

ActiveBlendShapes ChooseBlendShapes(const std::vector<float>& weights, size_t targets) {
  ActiveBlendShapes a;
  const size_t n = std::min(weights.size(), targets);
  for (size_t i = 0; i < n; ++i) {
    const float w = weights[i];
    if (w == 0 || !std::isfinite(w)) continue;
    // Inserts into a list kept in descending order of magnitude. When it is full, a weight must
    // beat the last entry to replace it, so the earlier target wins a tie. Weights {0.2, 0, -0.9}
    // give indices {2, 0}: -0.9 outranks 0.2 and pushes it one place down.
    int at = a.count;
    if (at == kMaxActiveBlendShapes) {
      a.dropped = true;
      if (std::fabs(w) <= std::fabs(a.weight[at - 1])) continue;
      --at;
    } else {
      ++a.count;
    }
    while (at > 0 && std::fabs(a.weight[at - 1]) < std::fabs(w)) {
      a.weight[at] = a.weight[at - 1], a.index[at] = a.index[at - 1];
      --at;
    }
    a.weight[at] = w, a.index[at] = static_cast<int>(i);
  }
  return a;
}

void BlendShapesInto(const Mesh& base, const ActiveBlendShapes& active, Mesh& out, bool copyAll) {
  if (copyAll) {
    out.uv = base.uv;
    out.uv2 = base.uv2;
    out.colors = base.colors;
    out.indices = base.indices;
    out.subMeshes = base.subMeshes;
    out.boneIndices = base.boneIndices;
    out.boneWeights = base.boneWeights;
    out.bindposes = base.bindposes;
  }
  // Starting from the base on each call keeps offsets from adding up over repeated blends.
  out.vertices = base.vertices;
  out.normals = base.normals;
  out.tangents = base.tangents;
  bool normals = false, tangents = false;
  for (int k = 0; k < active.count; ++k) {
    const BlendShape& s = base.blendShapes[static_cast<size_t>(active.index[k])];
    const float w = active.weight[k];
    // A target whose offset count does not match a stream leaves that stream as it is.
    if (s.deltaVertices.size() == out.vertices.size())
      for (size_t i = 0; i < out.vertices.size(); ++i) out.vertices[i] = out.vertices[i] + s.deltaVertices[i] * w;
    if (s.deltaNormals.size() == out.normals.size() && !out.normals.empty()) {
      normals = true;
      for (size_t i = 0; i < out.normals.size(); ++i) out.normals[i] = out.normals[i] + s.deltaNormals[i] * w;
    }
    if (s.deltaTangents.size() == out.tangents.size() && !out.tangents.empty()) {
      tangents = true;
      for (size_t i = 0; i < out.tangents.size(); ++i) {
        Vector4& t = out.tangents[i];
        const Vector3 d = s.deltaTangents[i] * w;
        t = {t.x + d.x, t.y + d.y, t.z + d.z, t.w};
      }
    }
  }
  if (normals)
    for (Vector3& n : out.normals) n = n.magnitude() > 1e-8f ? n.normalized() : Vector3{0, 1, 0};
  if (tangents)
    for (Vector4& t : out.tangents) {
      const float len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
      if (len > 1e-8f) t = {t.x / len, t.y / len, t.z / len, t.w};
    }
  out.Apply();
}

std::vector<Bounds> JointBoxes(const Mesh& m) {
  std::vector<Bounds> boxes(m.bindposes.size());
  std::vector<bool> any(boxes.size(), false);
  for (size_t v = 0; v < m.boneWeights.size() && v < m.vertices.size(); ++v) {
    const Vector4 w = m.boneWeights[v];
    const float ws[4] = {w.x, w.y, w.z, w.w};
    for (int k = 0; k < 4; ++k) {
      const size_t j = m.boneIndices[v][static_cast<size_t>(k)];
      if (ws[k] <= 0 || j >= boxes.size()) continue;
      const Vector3 p = m.bindposes[j].MultiplyPoint(m.vertices[v]);
      // The first point starts the box, so the default box never widens it. A joint with a single
      // vertex gets extent 0, which stays distinct from the -1 marker below.
      if (!any[j]) boxes[j] = Bounds(p, {}), any[j] = true;
      else boxes[j].Encapsulate(p);
    }
  }
  for (size_t j = 0; j < boxes.size(); ++j)
    if (!any[j]) boxes[j].extents = {-1, -1, -1};
  return boxes;
}

void SkinPoints(const Mesh& m, const std::vector<Matrix4x4>& joints, std::vector<Vector3>& positions,
                std::vector<Vector3>& normals) {
  const size_t n = m.vertices.size();
  positions.assign(n, {});
  normals.assign(m.normals.size() == n ? n : 0, {});
  for (size_t v = 0; v < n; ++v) {
    // Each vertex needs its entry in boneWeights and boneIndices, and each index with a non-zero
    // weight needs its matrix in joints.
    const Vector4 w = m.boneWeights[v];
    const float ws[4] = {w.x, w.y, w.z, w.w};
    Vector3 p{}, nn{};
    for (int k = 0; k < 4; ++k) {
      if (ws[k] == 0) continue;
      const Matrix4x4& j = joints[m.boneIndices[v][static_cast<size_t>(k)]];
      // Weights are used as given, without rescaling: 0.75 and 0.25 on joints that shift x by 4
      // and 0 move the point by 3.
      p = p + j.MultiplyPoint(m.vertices[v]) * ws[k];
      if (!normals.empty()) nn = nn + j.MultiplyVector(m.normals[v]) * ws[k];
    }
    positions[v] = p;
    if (!normals.empty()) normals[v] = nn.magnitude() > 1e-8f ? nn.normalized() : Vector3{0, 1, 0};
  }
}

}  // namespace eng
