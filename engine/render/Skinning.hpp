#pragma once
// The arithmetic of deformed meshes, shared by the renderer and the tests:
// morph targets blended on the CPU, joint boxes for skinned bounds, and a
// reference skinning of points that the GPU path is checked against.
#include <cstddef>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/math/Matrix4x4.hpp"

namespace eng {

class Mesh;

// Joints one skin may move on the GPU (the joint palette's uniform block:
// 128 x 3 rows of 4 floats, 6 KB, inside WebGL 2's 16 KB minimum).
inline constexpr int kMaxSkinJoints = 128;
// Morph targets applied at once: the largest weights win.
inline constexpr int kMaxActiveBlendShapes = 8;

// The targets that deform (non-zero weights, the largest first, at most
// kMaxActiveBlendShapes); `dropped` says whether more were non-zero.
struct ActiveBlendShapes {
  int count = 0;
  int index[kMaxActiveBlendShapes] = {};
  float weight[kMaxActiveBlendShapes] = {};
  bool dropped = false;
};
ActiveBlendShapes ChooseBlendShapes(const std::vector<float>& weights, size_t targets);

// `out`'s positions, normals and tangents become `base`'s plus the chosen
// targets' offsets (normals and tangents renormalised); the other streams
// are copied when `copyAll`.
void BlendShapesInto(const Mesh& base, const ActiveBlendShapes& active, Mesh& out, bool copyAll);

// Per joint, the box (in the joint's space) of the bind-pose vertices it
// weighs; a joint that weighs none has a negative extent. Moved by the
// joint's world matrix, their union holds every skinned vertex, since each
// skinned vertex is a weighted mean of points inside these boxes.
std::vector<Bounds> JointBoxes(const Mesh& m);

// Reference skinning: each vertex by its weighted joints' matrices
// (`joints[i]` maps mesh space to the skinned result, bind pose included).
void SkinPoints(const Mesh& m, const std::vector<Matrix4x4>& joints, std::vector<Vector3>& positions,
                std::vector<Vector3>& normals);

}  // namespace eng
