/*
 * Turns the skins and morph targets of a parsed glTF model into the engine's own data, flipping z
 * on the way. ReadSkins goes first: it fills the skins and the nodes' skin indices that
 * AssignBindPoses and BindSkins index with. Per primitive, ReadDeformStreams checks and converts
 * the streams, Remap reorders them to match unwelded vertices, and AppendDeformStreams joins them
 * to a mesh that already holds the primitive's vertices. AssignBindPoses then gives the joined
 * mesh its matrices, and BindSkins ties renderers to scene objects once those exist.
 */
#include "engine/render/GltfSkin.hpp"

// As in GltfModel.cpp: before tinygltf (declarations only here).
#include "engine/assets/SceneFile.hpp"

#include <fstream>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/reflect/ErrorText.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/render/Skinning.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng::gltf {

namespace {

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// Our axes mirror glTF's z.
Vector3 Mirrored(const float* v) { return {v[0], v[1], -v[2]}; }

// A finite weight list of at most 256 entries (morph targets are capped so).
std::vector<float> Weights(const std::vector<double>& w) {
  std::vector<float> out;
  // Entries past the cap are dropped, not refused. The clamp to a million either way keeps the
  // narrowing to float in range, and NaN or infinity becomes 0.
  for (size_t i = 0; i < w.size() && i < 256; ++i)
    out.push_back(std::isfinite(w[i]) ? static_cast<float>(std::clamp(w[i], -1e6, 1e6)) : 0.0f);
  return out;
}

constexpr size_t kMaxTargets = 256;

}  // namespace

// Element i of the result is old element order[i], so order {2, 0, 2} turns {a, b, c} into {c, a,
// c}. Every index must be below the old vertex count; it is not checked here.
void DeformStreams::Remap(const std::vector<uint32_t>& order) {
  auto remap = [&](auto& v) {
    // An empty stream means the primitive has none, and AppendDeformStreams relies on that, so it
    // must stay empty.
    if (v.empty()) return;
    std::remove_reference_t<decltype(v)> r;
    r.reserve(order.size());
    for (uint32_t i : order) r.push_back(v[i]);
    v = std::move(r);
  };
  remap(joints);
  remap(weights);
  for (BlendShape& t : targets) {
    remap(t.deltaVertices);
    remap(t.deltaNormals);
    remap(t.deltaTangents);
  }
}

size_t DeformBytesPerVertex(const tinygltf::Primitive& p) {
  // Four 16-bit joints and four float weights make 24 bytes. Each target adds 12 per offset
  // stream, at most three since only POSITION, NORMAL and TANGENT are read. A skinned primitive
  // with two targets of positions and normals takes 24 + 2 * 24 = 72.
  size_t b = p.attributes.count("JOINTS_0") ? 8 + 16 : 0;
  for (const auto& t : p.targets) b += 12 * std::min<size_t>(t.size(), 3);
  return b;
}

void ReadDeformStreams(const tinygltf::Primitive& p, size_t vertices,
                       const std::string& what, const AccessorReader& read, DeformStreams& out, size_t* droppedSets) {
  // A missing attribute gives an accessor with count 0, which the code below takes as absent. One
  // that is there must match the vertex count, because the loops index it by vertex without
  // further checks.
  auto stream = [&](const std::map<std::string, int>& attrs, const char* name, int components) -> FloatAccessor {
    auto it = attrs.find(name);
    if (it == attrs.end()) return {};
    FloatAccessor a = read(it->second, what + " " + name);
    if (a.count != vertices) Fail(what + ": " + name + " and POSITION differ in count");
    if (a.components != components) Fail(what + ": " + name + " has the wrong type");
    return a;
  };
  // Counted once per primitive, even when it has both attributes.
  if (p.attributes.count("JOINTS_1") || p.attributes.count("WEIGHTS_1")) ++*droppedSets;
  FloatAccessor j = stream(p.attributes, "JOINTS_0", 4), w = stream(p.attributes, "WEIGHTS_0", 4);
  if (j.count && !w.count) Fail(what + ": JOINTS_0 without WEIGHTS_0");
  if (w.count && !j.count) Fail(what + ": WEIGHTS_0 without JOINTS_0");
  if (j.count) {
    // Joints must be plain integers: a normalised byte 5 would arrive as 5/255, about 0.02, and
    // the cast below would make it joint 0.
    if (j.normalized || (j.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                         j.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
      Fail(what + ": JOINTS_0 is not unsigned bytes or shorts");
    if (w.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT &&
        !(w.normalized && (w.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                           w.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)))
      Fail(what + ": WEIGHTS_0 is not floats or normalised unsigned bytes or shorts");
    out.joints.resize(vertices);
    out.weights.resize(vertices);
    for (size_t v = 0; v < vertices; ++v) {
      float ws[4], sum = 0;
      for (int k = 0; k < 4; ++k) {
        out.joints[v][static_cast<size_t>(k)] = static_cast<uint16_t>(j.values[v * 4 + static_cast<size_t>(k)]);
        // Negative weights count as 0, and so does NaN: std::max returns its first argument when
        // the comparison is false. Weights {2, 1, 1, -3} become {2, 1, 1, 0} with sum 4, and are
        // stored as {0.5, 0.25, 0.25, 0}.
        ws[k] = std::max(0.0f, w.values[v * 4 + static_cast<size_t>(k)]);
        sum += ws[k];
      }
      // Weights that do not sum to 1 are scaled to; none at all follow joint 0.
      if (!(sum > 0 && std::isfinite(sum))) {
        out.weights[v] = {1, 0, 0, 0}, out.joints[v] = {0, 0, 0, 0};
        continue;
      }
      out.weights[v] = {ws[0] / sum, ws[1] / sum, ws[2] / sum, ws[3] / sum};
      // An unused slot may name any joint (some exporters leave garbage there).
      for (int k = 0; k < 4; ++k)
        if (ws[k] == 0) out.joints[v][static_cast<size_t>(k)] = 0;
    }
  }
  if (p.targets.size() > kMaxTargets) Fail(what + ": more than " + std::to_string(kMaxTargets) + " morph targets");
  for (size_t t = 0; t < p.targets.size(); ++t) {
    BlendShape s;
    // Targets are named by their index, so target t of one primitive lines up with target t of the
    // next when they are joined.
    s.name = "target" + std::to_string(t);
    const std::string tw = what + " target " + std::to_string(t);
    auto deltas = [&](const char* name, std::vector<Vector3>& into) {
      auto it = p.targets[t].find(name);
      // Each kind of offset is optional; a missing one leaves its vector empty rather than filled
      // with zeros.
      if (it == p.targets[t].end()) return;
      FloatAccessor a = read(it->second, tw + " " + name);
      if (a.count != vertices) Fail(tw + ": " + name + " and POSITION differ in count");
      if (a.components != 3) Fail(tw + ": " + name + " is not VEC3");
      into.resize(vertices);
      // Offsets are directions in glTF's axes, so they get the same z flip as other vectors: {1,
      // 2, 3} becomes {1, 2, -3}.
      for (size_t v = 0; v < vertices; ++v) into[v] = Mirrored(&a.values[v * 3]);
    };
    deltas("POSITION", s.deltaVertices);
    deltas("NORMAL", s.deltaNormals);
    deltas("TANGENT", s.deltaTangents);
    out.targets.push_back(std::move(s));
  }
}

// Call this after the primitive's vertices were added to mesh.vertices, once for each primitive in
// the same order. Otherwise the streams no longer run parallel to the vertices.
void AppendDeformStreams(DeformStreams& s, size_t vertices, bool skinned, size_t targets, Mesh& mesh) {
  if (skinned) {
    if (s.joints.empty()) {
      // Another primitive of this mesh is skinned, so this one needs entries too; without them
      // later joints would land on the wrong vertices.
      mesh.boneIndices.resize(mesh.boneIndices.size() + vertices, {0, 0, 0, 0});
      mesh.boneWeights.resize(mesh.boneWeights.size() + vertices, Vector4{1, 0, 0, 0});
    } else {
      mesh.boneIndices.insert(mesh.boneIndices.end(), s.joints.begin(), s.joints.end());
      mesh.boneWeights.insert(mesh.boneWeights.end(), s.weights.begin(), s.weights.end());
    }
  }
  if (mesh.blendShapes.size() < targets) mesh.blendShapes.resize(targets);
  // mesh.vertices already holds this primitive: offsets before it are zero.
  const size_t before = mesh.vertices.size() - vertices;
  for (size_t t = 0; t < targets; ++t) {
    BlendShape& into = mesh.blendShapes[t];
    // Null when this primitive has fewer targets than the mesh; join then pads with zeros where
    // needed.
    const BlendShape* from = t < s.targets.size() ? &s.targets[t] : nullptr;
    if (into.name.empty()) into.name = from ? from->name : "target" + std::to_string(t);
    auto join = [&](std::vector<Vector3>& to, const std::vector<Vector3>* src) {
      const bool has = src && !src->empty();
      if (!has && to.empty()) return;  // stays empty until a primitive has some
      // If the first primitive has 100 vertices without normal offsets and the second has 50 with
      // them, `before` is 100: 100 zeros go in first, then the 50 offsets, 150 in all. When
      // earlier primitives already filled the stream this changes nothing.
      to.resize(before, Vector3{});
      if (has) to.insert(to.end(), src->begin(), src->end());
      else to.resize(before + vertices, Vector3{});
    };
    join(into.deltaVertices, from ? &from->deltaVertices : nullptr);
    join(into.deltaNormals, from ? &from->deltaNormals : nullptr);
    join(into.deltaTangents, from ? &from->deltaTangents : nullptr);
  }
  // The caller gets an empty struct back, ready for the next primitive; ReadDeformStreams appends
  // targets, so leftovers would pile up.
  s = DeformStreams();
}

// out.nodes must already be filled, index for index with the model's nodes, as the nodes' weights
// and skins are written into it.
void ReadSkins(const tinygltf::Model& m, const AccessorReader& read, size_t maxNodes, GltfModelData& out) {
  out.meshWeights.resize(m.meshes.size());
  for (size_t i = 0; i < m.meshes.size(); ++i) out.meshWeights[i] = Weights(m.meshes[i].weights);
  for (size_t i = 0; i < m.nodes.size() && i < out.nodes.size(); ++i) {
    const tinygltf::Node& n = m.nodes[i];
    out.nodes[i].weights = Weights(n.weights);
    if (n.skin < 0) continue;
    if (static_cast<size_t>(n.skin) >= m.skins.size())
      Fail("node " + std::to_string(i) + " (" + QuoteForError(n.name) + "): no skin " + std::to_string(n.skin));
    // A skin on a node without a mesh has nothing to bend and is ignored, though a bad index was
    // still refused above.
    if (n.mesh >= 0) out.nodes[i].skin = n.skin;
  }
  bool tooMany = false;
  // A running total over all skins, checked before a skin's joints are copied. With maxNodes 1000,
  // the skins together may name 4000 joints.
  size_t joints = 0;
  for (size_t si = 0; si < m.skins.size(); ++si) {
    const tinygltf::Skin& s = m.skins[si];
    const std::string what = "skin " + std::to_string(si) + " (" + QuoteForError(s.name) + ")";
    // Each joint is a node, and a node is rarely in more than a few skins.
    if ((joints += s.joints.size()) > 4 * maxNodes)
      Fail(what + ": the skins name more than " + std::to_string(4 * maxNodes) + " joints in all");
    GltfModelData::SkinData d;
    d.name = s.name;
    // BindSkins falls back to the first joint as root bone, so a stored skin must have one.
    if (s.joints.empty()) Fail(what + ": no joints");
    for (int j : s.joints) {
      if (j < 0 || static_cast<size_t>(j) >= m.nodes.size()) Fail(what + ": no joint node " + std::to_string(j));
      d.joints.push_back(j);
    }
    // A bad skeleton index is skipped, not refused, since it is only a hint for the root bone.
    if (s.skeleton >= 0 && static_cast<size_t>(s.skeleton) < m.nodes.size()) d.skeleton = s.skeleton;
    // Identity stays in place when the skin gives no inverse bind matrices.
    d.bindposes.assign(d.joints.size(), Matrix4x4::identity());
    if (s.inverseBindMatrices >= 0) {
      FloatAccessor a = read(s.inverseBindMatrices, what + " inverse bind matrices");
      if (a.components != 16 || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        Fail(what + ": the inverse bind matrices are not float MAT4");
      // Extra matrices are allowed and ignored; too few would make the loop below read past the
      // end.
      if (a.count < d.joints.size()) Fail(what + ": fewer inverse bind matrices than joints");
      // Column-major, as ours; mirrored in z on both sides.
      const float sign[4] = {1, 1, -1, 1};
      // Only entries with exactly one of row and column equal to 2 change sign. The z translation
      // (row 2, column 3) is value 14 of its matrix and is negated, while row 2, column 2 is
      // negated twice and keeps its sign.
      for (size_t k = 0; k < d.joints.size(); ++k)
        for (int c = 0; c < 4; ++c)
          for (int r = 0; r < 4; ++r)
            d.bindposes[k].at(r, c) = a.values[k * 16 + static_cast<size_t>(c * 4 + r)] * sign[r] * sign[c];
    }
    // Such a skin is still stored, so skin indices stay valid; one warning covers them all.
    tooMany |= d.joints.size() > static_cast<size_t>(kMaxSkinJoints);
    out.skins.push_back(std::move(d));
  }
  if (tooMany)
    out.warnings.push_back("a skin has more than " + std::to_string(kMaxSkinJoints) +
                           " joints; its meshes draw in their bind pose");
}

// Run ReadSkins first: the skin index used at the end was range-checked there. Nodes are scanned
// in order, so the first skinned node that draws mesh `mi` decides.
void AssignBindPoses(size_t mi, Mesh& mesh, GltfModelData& out) {
  int skin = -1;
  bool twoSkins = false;
  for (const auto& n : out.nodes) {
    if (n.mesh != static_cast<int>(mi) || n.skin < 0) continue;
    if (skin < 0) skin = n.skin;
    else twoSkins |= n.skin != skin;
  }
  const std::string name = "mesh " + std::to_string(mi) + " (" + QuoteForError(mesh.name()) + ")";
  if (skin < 0) {
    if (mesh.skinned()) out.warnings.push_back(name + " has joints but no node skins it; it draws unbent");
    mesh.boneIndices.clear(), mesh.boneWeights.clear();
    return;
  }
  if (twoSkins) out.warnings.push_back(name + " is drawn with two skins; both use the first's bind poses");
  if (!mesh.skinned()) {
    out.warnings.push_back(name + " is skinned but has no JOINTS_0 and WEIGHTS_0; it draws unbent");
    return;
  }
  mesh.bindposes = out.skins[static_cast<size_t>(skin)].bindposes;
}

// objectOf is indexed by glTF node and may hold null for nodes that were not built.
void BindSkins(const GltfModelData& data, const std::vector<SceneObject*>& objectOf) {
  for (size_t i = 0; i < data.nodes.size() && i < objectOf.size(); ++i) {
    const auto& nd = data.nodes[i];
    if (nd.skin < 0 || !objectOf[i]) continue;
    auto* r = objectOf[i]->GetComponent<SkinnedMeshRenderer>();
    if (!r) continue;
    const auto& sk = data.skins[static_cast<size_t>(nd.skin)];
    auto at = [&](int node) -> Transform* {
      SceneObject* o = node >= 0 && static_cast<size_t>(node) < objectOf.size() ? objectOf[static_cast<size_t>(node)] : nullptr;
      return o ? &o->transform() : nullptr;  // null: a joint outside the instantiated scene
    };
    r->bones.clear();
    for (int j : sk.joints) {
      Transform* t = at(j);
      // Null bones are kept too, because a vertex names its joint by position in this list. For
      // joints {7, 3, 9} with node 3 not built, index 2 must still mean node 9.
      r->bones.emplace_back(t);
      // Their pose is the animation's: a saved scene keeps only what it overrode.
      if (t) t->gameObject().setHideFlags(t->gameObject().hideFlags() | HideFlags::PoseNotSaved);
    }
    r->rootBone = at(sk.skeleton >= 0 ? sk.skeleton : sk.joints.front());
  }
}

}  // namespace eng::gltf
