/*
 * Turns a mesh's separate arrays into interleaved buffers on the GPU and keeps them in a map keyed
 * by the mesh's address. Get compares the stored Ref and revision with the mesh, and validates and
 * uploads again when either differs. The attribute layout is recorded in the vertex array when it
 * is made, so a later upload only replaces buffer contents. Collect frees the entries whose mesh
 * no longer exists, and the destructor frees the rest.
 */
#include "engine/gl/GlMeshes.hpp"

#include "engine/gl/Gl.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/runtime/Log.hpp"

namespace eng::gl {

namespace {
// position 3, normal 3, uv 2, colour 4, tangent 4, uv2 2 (attributes 0-4 and 9;
// 5-8 are the instance matrices)
constexpr int kFloats = 18;
constexpr GLuint kAttribs[6] = {0, 1, 2, 3, 4, 9};
constexpr int kSizes[6] = {3, 3, 2, 4, 4, 2};
constexpr GLsizei kStride = kFloats * sizeof(float);
constexpr GLsizei kInstanceStride = 16 * sizeof(float);

// An optional array counts only if it has one element per vertex; otherwise each vertex gets a
// default: normal up, uv zero, colour white, and uv2 a copy of uv.
void Interleave(const Mesh& m, std::vector<float>& out) {
  const size_t n = m.vertices.size();
  out.resize(n * kFloats);
  const bool hasN = m.normals.size() == n, hasT = m.tangents.size() == n, hasUV = m.uv.size() == n,
             hasC = m.colors.size() == n, hasUV2 = m.uv2.size() == n;
  for (size_t i = 0; i < n; ++i) {
    float* v = &out[i * kFloats];
    const Vector3 p = m.vertices[i];
    const Vector3 nn = hasN ? m.normals[i] : Vector3{0, 1, 0};
    const Vector2 t = hasUV ? m.uv[i] : Vector2{};
    const Color c = hasC ? m.colors[i] : Color::white();
    // A zero tangent tells the shader to derive one.
    const Vector4 tg = hasT ? m.tangents[i] : Vector4{0, 0, 0, 0};
    const Vector2 t2 = hasUV2 ? m.uv2[i] : t;
    const float vals[kFloats] = {p.x,  p.y,  p.z,  nn.x, nn.y, nn.z, t.x,  t.y,  c.r,
                                 c.g,  c.b,  c.a,  tg.x, tg.y, tg.z, tg.w, t2.x, t2.y};
    std::copy(vals, vals + kFloats, v);
  }
}
// Joints (as floats: exact up to 2^24, and no integer attributes needed) and weights.
constexpr GLuint kJointsAttrib = 10, kWeightsAttrib = 11;

// Eight floats per vertex, four joints and then four weights. Both bone arrays are indexed by
// vertex without a size check, so call it only for a skinned mesh that passed Validate.
void InterleaveSkin(const Mesh& m, std::vector<float>& out) {
  const size_t n = m.vertices.size();
  out.resize(n * 8);
  for (size_t i = 0; i < n; ++i) {
    float* v = &out[i * 8];
    const auto& j = m.boneIndices[i];
    const Vector4 w = m.boneWeights[i];
    const float vals[8] = {float(j[0]), float(j[1]), float(j[2]), float(j[3]), w.x, w.y, w.z, w.w};
    std::copy(vals, vals + 8, v);
  }
}

// Zeroes the names as well, because Get reads vao == 0 as "nothing uploaded" and makes everything
// anew.
void Release(GpuMesh& e) {
  glDeleteVertexArrays(1, &e.vao);
  glDeleteBuffers(1, &e.vbo);
  glDeleteBuffers(1, &e.ibo);
  if (e.skinVbo) glDeleteBuffers(1, &e.skinVbo);
  e.vao = e.vbo = e.ibo = e.skinVbo = 0;
}
}  // namespace

GlMeshes::~GlMeshes() {
  for (auto& [k, e] : entries_) Release(e);
}

// A matrix takes four vec4 attributes, one per column: instance 3, column 2 starts at 3 * 64 + 2 *
// 16 = 224 bytes. The pointer call also records the current GL_ARRAY_BUFFER, so the instance
// buffer must be bound along with the vertex array.
void GlMeshes::SetInstanceOffset(size_t first) {
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(static_cast<GLuint>(5 + c), 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<void*>(first * kInstanceStride + static_cast<size_t>(c) * 4 * sizeof(float)));
}

const GpuMesh* GlMeshes::Get(const Mesh& m) {
  auto found = entries_.find(&m);
  // The Ref is compared too, since a new mesh can be given the address of a destroyed one.
  if (found != entries_.end() && found->second.ref.get() == &m && found->second.revision == m.revision())
    return found->second.vao ? &found->second : nullptr;
  GpuMesh& e = entries_[&m];
  // Stored before validation, so a mesh that fails is remembered at this revision and gives null
  // without a second error. An empty mesh gives null with no error at all.
  e.ref = const_cast<Mesh*>(&m);
  e.revision = m.revision();
  if (std::string why = m.Validate(); !why.empty() || m.vertices.empty()) {
    if (!why.empty()) Log::Error("Mesh '" + m.name() + "' cannot be drawn: " + why);
    if (e.vao) Release(e);
    return nullptr;
  }
  if (!e.vao) {
    glGenVertexArrays(1, &e.vao);
    glGenBuffers(1, &e.vbo);
    glGenBuffers(1, &e.ibo);
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    size_t off = 0;
    for (int k = 0; k < 6; ++k) {
      glEnableVertexAttribArray(kAttribs[k]);
      glVertexAttribPointer(kAttribs[k], kSizes[k], GL_FLOAT, GL_FALSE, kStride,
                            reinterpret_cast<void*>(off * sizeof(float)));
      off += static_cast<size_t>(kSizes[k]);
    }
    // Attributes 5-8 read from the shared instance buffer and advance once per instance, not per
    // vertex.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(5 + c);
      glVertexAttribDivisor(5 + c, 1);
    }
    SetInstanceOffset(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
  } else {
    glBindVertexArray(e.vao);
  }
  ++uploads_;
  Interleave(m, scratch_);
  glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
               GL_STATIC_DRAW);
  // The index buffer binding is part of the vertex array, so binding the array on either path
  // above has selected e.ibo.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  e.indexCount = static_cast<uint32_t>(m.indices.size());
  if (m.skinned()) {
    if (!e.skinVbo) {
      glGenBuffers(1, &e.skinVbo);
      glBindBuffer(GL_ARRAY_BUFFER, e.skinVbo);
      glEnableVertexAttribArray(kJointsAttrib);
      glEnableVertexAttribArray(kWeightsAttrib);
      glVertexAttribPointer(kJointsAttrib, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
      glVertexAttribPointer(kWeightsAttrib, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                            reinterpret_cast<void*>(4 * sizeof(float)));
    }
    InterleaveSkin(m, scratch_);
    glBindBuffer(GL_ARRAY_BUFFER, e.skinVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STATIC_DRAW);
  } else if (e.skinVbo) {
    // The mesh was skinned before. Its arrays are switched off before their buffer goes, or draws
    // would still fetch from attributes without storage.
    glDisableVertexAttribArray(kJointsAttrib);
    glDisableVertexAttribArray(kWeightsAttrib);
    glDeleteBuffers(1, &e.skinVbo);
    e.skinVbo = 0;
  }
  glBindVertexArray(0);
  // References into an unordered_map survive rehashing, so this pointer holds until Collect erases
  // the entry.
  return &e;
}

void GlMeshes::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.ref) {
      Release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::gl
