/*
 * Sweeps a rectangular cross section along a path to make a road mesh, and redoes it only when an
 * input has changed. Refresh finds the path, compares the current inputs with the copies kept from
 * the last build, and calls Build when they differ. Build depends on nothing but its arguments and
 * refills the mesh it is given. The kept copies are updated only after a successful build, so a
 * failed one is tried again on the next call.
 */
#include "helpers/Tools/Path/RoadMeshCreator.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

namespace SorvelLibrary::Tools::Paths {

using eng::Vector2;
using eng::Vector3;

CG_DEFINE_TYPE(RoadMeshCreator, eng::Behaviour, "RoadMeshCreator") {
  b.field("pathCreator", &RoadMeshCreator::pathCreator);
  b.field("roadWidth", &RoadMeshCreator::roadWidth);
  b.field("thickness", &RoadMeshCreator::thickness);
  b.field("textureTiling", &RoadMeshCreator::textureTiling);
  b.field("segmentsPerUnit", &RoadMeshCreator::segmentsPerUnit);
}

namespace {
// Compares bytes, not values: 0 and -0 count as different, which costs one extra rebuild, while an
// unchanged NaN counts as equal and does not force one each frame.
bool SameMatrix(const eng::Matrix4x4& a, const eng::Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }
// A cross-section count for the whole path: enough for its length, never
// fewer than two per Bezier segment (the curves need them), and bounded so
// a huge path or a silly density cannot exhaust memory.
int SectionCount(const BezierPath& path, float segmentsPerUnit) {
  constexpr double kMost = 200000;
  // A length of 50.5 at density 1 gives 51. A negative density counts as 0, leaving the minimum: 6
  // for a path of three segments.
  double want = std::ceil(static_cast<double>(path.length()) * std::max(0.0f, segmentsPerUnit));
  want = std::max(want, 2.0 * path.segmentCount());
  return static_cast<int>(want < kMost ? want : kMost);  // an infinite length is no int either
}
}  // namespace

bool RoadMeshCreator::Build(const BezierPath& path, float width, float thickness, float tiling, float segmentsPerUnit,
                            const eng::Matrix4x4& space, eng::Mesh& out) {
  // The negated comparisons reject NaN as well. This returns before anything is cleared, so a
  // refused build leaves the old mesh contents whole.
  if (!path.valid() || !(width > 0) || !(thickness >= 0) || !std::isfinite(tiling) || !std::isfinite(segmentsPerUnit))
    return false;
  const int n = SectionCount(path, segmentsPerUnit);
  const float length = path.length();
  // The mesh is reused between builds. Tangents and colors are not refilled below, but old ones
  // would no longer match the new vertex count.
  out.vertices.clear();
  out.normals.clear();
  out.uv.clear();
  out.tangents.clear();
  out.colors.clear();
  out.indices.clear();
  // Eight vertices per cross section (top left/right, two per side, bottom
  // left/right): each face keeps its own normals so the edges stay sharp.
  // The last section repeats the first on a closed path so v runs on to the end.
  const auto sections = static_cast<size_t>(n + 1);
  out.vertices.reserve(sections * 8);
  out.normals.reserve(sections * 8);
  out.uv.reserve(sections * 8);
  const float half = width / 2;
  const EndOfPathInstruction end = path.isClosed ? EndOfPathInstruction::Loop : EndOfPathInstruction::Stop;
  for (int i = 0; i <= n; ++i) {
    float d = length * static_cast<float>(i) / static_cast<float>(n);
    // Position comes from q and the texture from d. On a closed path of length 40 with tiling
    // 0.25, the last section sits at distance 0 but has v = 10, not 0.
    float q = (path.isClosed && i == n) ? 0.0f : d;  // the seam matches the start exactly
    Vector3 p = space.MultiplyPoint(path.GetPointAtDistance(q, end));
    eng::Quaternion rot = path.GetRotationAtDistance(q, end);
    // Normalized after the transform, so the normals are unit length and width and thickness are
    // measured in the mesh's own units.
    Vector3 right = space.MultiplyVector(rot * Vector3{1, 0, 0}).normalized();
    Vector3 up = space.MultiplyVector(rot * Vector3{0, 1, 0}).normalized();
    Vector3 tl = p - right * half, tr = p + right * half;
    Vector3 down = up * thickness;
    Vector3 bl = tl - down, br = tr - down;
    float v = d * tiling;
    auto add = [&](Vector3 pos, Vector3 nrm, float u) {
      out.vertices.push_back(pos);
      out.normals.push_back(nrm);
      out.uv.push_back(Vector2{u, v});
    };
    // The order matters: the index loop below takes vertices 0-1 as the top, 2-3 as the left side,
    // 4-5 as the right side and 6-7 as the bottom.
    add(tl, up, 0);
    add(tr, up, 1);
    add(tl, -right, 1);
    add(bl, -right, 0);
    add(tr, right, 0);
    add(br, right, 1);
    add(bl, -up, 0);
    add(br, -up, 1);
  }
  // Kept apart while the faces are made, so that each sub-mesh ends up as one unbroken range of
  // indices. Each step along the road adds 6 indices to the top and 18 to the other three faces.
  std::vector<uint32_t> top, rest;
  top.reserve(static_cast<size_t>(n) * 6);
  rest.reserve(static_cast<size_t>(n) * 18);
  // Splits the quad along a-c. The winding test reads finished vertices and normals, so this must
  // run after the section loop.
  auto quad = [&](std::vector<uint32_t>& dst, uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
    // Wound clockwise seen from the side the normals face, whichever way the path turns.
    auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
      Vector3 face = Vector3::Cross(out.vertices[y] - out.vertices[x], out.vertices[z] - out.vertices[x]);
      // On a straight road along z, the left side's first triangle has a cross product pointing
      // right while its normal points left, so y and z are swapped; the top's needs no swap.
      if (Vector3::Dot(face, out.normals[x]) < 0) std::swap(y, z);
      dst.insert(dst.end(), {x, y, z});
    };
    tri(a, b, c);
    tri(a, c, e);
  };
  for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
    uint32_t s = i * 8, t = (i + 1) * 8;
    quad(top, s + 0, t + 0, t + 1, s + 1);
    quad(rest, s + 2, t + 2, t + 3, s + 3);
    quad(rest, s + 4, t + 4, t + 5, s + 5);
    quad(rest, s + 6, t + 6, t + 7, s + 7);
  }
  out.indices = std::move(top);
  auto topCount = static_cast<uint32_t>(out.indices.size());
  out.indices.insert(out.indices.end(), rest.begin(), rest.end());
  // Each entry is a start and a count: 51 steps give {0, 306} and {306, 918}.
  out.subMeshes = {{0, topCount}, {topCount, static_cast<uint32_t>(out.indices.size()) - topCount}};
  out.Apply();
  return true;
}

// An explicit pathCreator wins over a path on this object. The result may be null, which Refresh
// checks.
BezierPath* RoadMeshCreator::Path() const {
  if (pathCreator) return pathCreator.get();
  return gameObject().GetComponent<BezierPath>();
}

bool RoadMeshCreator::Refresh() {
  BezierPath* path = Path();
  if (!path || !path->valid()) {
    // Refresh runs every frame, so the error is logged once and stays quiet until a build
    // succeeds.
    if (!reported_)
      eng::Log::Error("RoadMeshCreator on '" + gameObject().name() + "': " +
                      (path ? "its path has too few points" : "no BezierPath (set pathCreator or add one)"));
    reported_ = true;
    return false;
  }
  const float params[4] = {roadWidth, thickness, textureTiling, segmentsPerUnit};
  eng::Matrix4x4 pathM = path->transform().localToWorldMatrix();
  eng::Matrix4x4 ownM = transform().localToWorldMatrix();
  // built_ comes first because the kept copies mean nothing before the first build. The path is
  // compared by its contents, so edits to its points are noticed without any signal from it.
  if (built_ && builtPoints_ == path->controlPoints && builtClosed_ == path->isClosed &&
      std::memcmp(builtParams_, params, sizeof params) == 0 && SameMatrix(pathM, builtPathMatrix_) &&
      SameMatrix(ownM, builtOwnMatrix_))
    return true;
  auto* filter = gameObject().GetComponent<eng::MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<eng::MeshFilter>();
  // Made once and refilled by later builds, so pointers from mesh() stay the same across rebuilds.
  if (!mesh_) {
    auto m = std::make_unique<eng::Mesh>();
    m->setName(gameObject().name() + " road");
    mesh_ = eng::Engine::Of(*this)->assets().Add(std::move(m));
  }
  // The inverse takes world positions into this object's space: with the object moved to x = 10, a
  // path point at x = 12 is stored at 2.
  if (!Build(*path, roadWidth, thickness, textureTiling, segmentsPerUnit, ownM.inverseAffine(), *mesh_)) {
    if (!reported_)
      eng::Log::Error("RoadMeshCreator on '" + gameObject().name() +
                      "': roadWidth must be above 0, thickness 0 or more, tiling and density finite");
    reported_ = true;
    return false;
  }
  reported_ = false;
  filter->setMesh(mesh_);
  builtPoints_ = path->controlPoints;
  builtClosed_ = path->isClosed;
  std::memcpy(builtParams_, params, sizeof params);
  builtPathMatrix_ = pathM;
  builtOwnMatrix_ = ownM;
  built_ = true;
  return true;
}

}  // namespace SorvelLibrary::Tools::Paths
