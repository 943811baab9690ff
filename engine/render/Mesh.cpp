/*
 * Generates the built-in shapes, derives bounds, normals and tangents from the vertex streams, and
 * checks that the streams agree. A primitive is made by filling a Mesh through Builder, turning
 * its triangles to match their normals, then naming it and calling Apply. Loads of
 * "primitives/..." paths reach the same construction through a loader registered during static
 * initialisation, and Mesh::Primitive goes that way too. Tangents are computed from the normals
 * and UVs, so those must be filled first. Among the methods here only Apply moves the revision.
 */
#include "engine/render/Mesh.hpp"

#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"

namespace eng {

CG_DEFINE_TYPE(Mesh, Asset, "Mesh") {}

namespace {

// Indexed by the numeric value of PrimitiveType, so the order must match the enum. The loader loop
// and Mesh::Primitive use a literal 6 that must grow with this list.
constexpr const char* kPrimitiveNames[] = {"Plane", "Quad", "Cube", "Sphere", "Cylinder", "Capsule"};
constexpr const char* kPrimitiveFolder = "primitives/";

// The lambda runs for its side effect, registering the loader before any mesh path is loaded; the
// bool only gives the call somewhere to live.
[[maybe_unused]] const bool kMeshLoader = [] {
  // Meshes come from models (see GltfModel) or are built in; a file path names a primitive.
  AssetDatabase::RegisterLoader(Mesh::StaticType(), [](AssetDatabase&, const std::string& path) {
    // rfind from position 0 can match only at the start, so this is a prefix test.
    // "primitives/Cube" leaves "Cube", which matches index 2; the comparison is case-sensitive.
    if (path.rfind(kPrimitiveFolder, 0) == 0) {
      std::string n = path.substr(std::string(kPrimitiveFolder).size());
      for (int i = 0; i < 6; ++i)
        if (n == kPrimitiveNames[i]) {
          auto m = Mesh::CreatePrimitive(static_cast<PrimitiveType>(i));
          return std::unique_ptr<Object>(m.release());
        }
    }
    throw std::runtime_error("no mesh at '" + path + "' (built-in meshes are primitives/Plane, Quad, Cube, "
                             "Sphere, Cylinder, Capsule)");
  });
  return true;
}();

struct Builder {
  Mesh& m;
  // Pushes to all three streams at once, which keeps them equal in length and lets one index
  // address all of them.
  uint32_t add(Vector3 p, Vector3 n, Vector2 t) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(t);
    return static_cast<uint32_t>(m.vertices.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  // The corners must run around the perimeter, because the split is along the a-c diagonal; a
  // crossed order would give overlapping triangles.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  // A (rows + 1) x (cols + 1) grid of vertices from `at(u, v)`, u and v in [0, 1].
  template <class F>
  void grid(int rows, int cols, F at) {
    // Taken before any vertex is added, so a grid can follow other geometry in the same mesh.
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        // rows and cols must be at least 1, or this divides zero by zero. Both edges are included,
        // so a revolved surface gets separate seam vertices with u = 0 and u = 1, and its texture
        // does not run backwards across the last column.
        float u = static_cast<float>(c) / static_cast<float>(cols), v = static_cast<float>(r) / static_cast<float>(rows);
        auto [p, n] = at(u, v);
        add(p, n, {u, v});
      }
    // Row by row: with cols = 24 a row holds 25 vertices, so (2, 3) is base + 53.
    auto idx = [&](int r, int c) { return base + static_cast<uint32_t>(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) quad(idx(r, c), idx(r, c + 1), idx(r + 1, c + 1), idx(r + 1, c));
  }
};

struct PN {
  Vector3 p, n;
};

// Generated shapes wind every triangle clockwise seen from the side its
// normals face, whichever way the grid happened to run.
void FixWinding(Mesh& m) {
  // A negative dot product means the triangle faces away from its vertex normals, and swapping two
  // corners turns it round. Every vertex needs a normal here. Triangles collapsed at a sphere's
  // poles give a value near zero, where the winding makes no difference.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    Vector3 face = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
    if (Vector3::Dot(face, n) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

// Each face gets four vertices of its own, 24 in all, so normals stay flat and every face has the
// full UV square. Corners lie half a unit from the face centre along both axes, giving a unit cube
// centred on the origin.
void Box(Builder& b) {
  const Vector3 axes[6][3] = {
      // normal, u axis, v axis
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (auto& f : axes) {
    Vector3 n = f[0], u = f[1], v = f[2];
    Vector3 c = n * 0.5f;
    uint32_t i0 = b.add(c - u * 0.5f - v * 0.5f, n, {0, 0});
    uint32_t i1 = b.add(c + u * 0.5f - v * 0.5f, n, {1, 0});
    uint32_t i2 = b.add(c + u * 0.5f + v * 0.5f, n, {1, 1});
    uint32_t i3 = b.add(c - u * 0.5f + v * 0.5f, n, {0, 1});
    b.quad(i0, i1, i2, i3);
  }
}

// A surface of revolution around y: `profile(v)` gives (radius, y, normal
// radial part, normal y part) for v in [0, 1] from bottom to top.
template <class F>
void Revolve(Builder& b, int rings, int sides, F profile) {
  b.grid(rings, sides, [&](float u, float v) {
    auto [r, y, nr, ny] = profile(v);
    float a = u * 2 * math::PI;
    Vector3 radial{std::cos(a), 0, std::sin(a)};
    return PN{{radial.x * r, y, radial.z * r}, Vector3{radial.x * nr, ny, radial.z * nr}.normalized()};
  });
}

// A fan around a centre vertex. The rim is not shared with the side wall, so the cap keeps its
// flat normal and a hard edge. The same order is emitted for top and bottom; FixWinding later
// turns the one that faces the wrong way.
void Disc(Builder& b, float y, float ny, int sides) {
  uint32_t centre = b.add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
  for (int i = 0; i <= sides; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(sides) * 2 * math::PI;
    uint32_t k = b.add({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, {0, ny, 0},
                       {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    if (i > 0) b.tri(centre, k - 1, k);
  }
}

}  // namespace

// Without explicit sub-meshes, index 0 covers every index. Any index out of range gives an empty
// range, so it draws nothing.
SubMesh Mesh::subMesh(int i) const {
  if (subMeshes.empty()) return i == 0 ? SubMesh{0, static_cast<uint32_t>(indices.size())} : SubMesh{};
  return i >= 0 && i < static_cast<int>(subMeshes.size()) ? subMeshes[static_cast<size_t>(i)] : SubMesh{};
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Seeded from a real vertex instead of zero, so a mesh far from the origin does not get bounds
  // stretched back to it.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
    mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Left unnormalised on purpose: the length of the cross product is twice the triangle's area,
    // so larger triangles weigh more in the sum.
    Vector3 f = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] = normals[a] + f, normals[b] = normals[b] + f, normals[c] = normals[c] + f;
  }
  // Vertices that no valid triangle uses, or whose contributions cancel out, fall back to +y
  // instead of being divided by zero.
  for (Vector3& n : normals) n = n.magnitude() > 0 ? n.normalized() : Vector3{0, 1, 0};
}

void Mesh::RecalculateTangents() {
  // Leaves the existing tangents untouched when UVs or normals are missing.
  if (uv.size() != vertices.size() || normals.size() != vertices.size()) return;
  std::vector<Vector3> t(vertices.size()), bt(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
    Vector2 d1{uv[b].x - uv[a].x, uv[b].y - uv[a].y}, d2{uv[c].x - uv[a].x, uv[c].y - uv[a].y};
    // Twice the signed area of the triangle in UV space. Near zero the UVs give no direction, so
    // the triangle is left out. With e1 = (1,0,0), e2 = (0,1,0), d1 = (1,0) and d2 = (0,1) it is
    // 1, and s and w come out as +x and +y.
    float det = d1.x * d2.y - d2.x * d1.y;
    if (std::fabs(det) < 1e-12f) continue;
    float r = 1 / det;
    Vector3 s = (e1 * d2.y - e2 * d1.y) * r, w = (e2 * d1.x - e1 * d2.x) * r;
    for (uint32_t k : {a, b, c}) t[k] = t[k] + s, bt[k] = bt[k] + w;
  }
  tangents.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vector3 n = normals[i];
    Vector3 o = t[i] - n * Vector3::Dot(n, t[i]);  // made orthogonal to the normal
    // With no usable tangent, any direction perpendicular to the normal will do. The x axis is
    // crossed unless the normal nearly lies along it, where the product would shrink towards zero;
    // y is used then.
    if (o.magnitude() < 1e-12f) o = std::fabs(n.x) < 0.9f ? Vector3::Cross(n, {1, 0, 0}) : Vector3::Cross(n, {0, 1, 0});
    o = o.normalized();
    // The sign lets the bitangent be rebuilt as cross(n, t) * w. For n = +z, t = +x and an
    // accumulated bitangent of +y it is +1; mirrored UVs that turn t to -x make it -1.
    float w = Vector3::Dot(Vector3::Cross(n, o), bt[i]) < 0 ? -1.0f : 1.0f;
    tangents[i] = {o.x, o.y, o.z, w};
  }
}

// Returns the first problem found. Optional streams pass when empty, otherwise they must match the
// vertex count.
std::string Mesh::Validate() const {
  const size_t n = vertices.size();
  auto same = [&](size_t s, const char* what) -> std::string {
    return s == 0 || s == n ? "" : std::string(what) + " has " + std::to_string(s) + " entries for " +
                                       std::to_string(n) + " vertices";
  };
  for (auto e : {same(normals.size(), "normals"), same(tangents.size(), "tangents"), same(uv.size(), "uv"),
                 same(uv2.size(), "uv2"), same(colors.size(), "colors")})
    if (!e.empty()) return e;
  if (boneIndices.size() != boneWeights.size()) return "bone indices and weights differ in count";
  if (auto e = same(boneWeights.size(), "bone weights"); !e.empty()) return e;
  // All four joints of a vertex are checked, including those with zero weight.
  for (const auto& j : boneIndices)
    for (uint16_t k : j)
      if (k >= bindposes.size())
        return "bone index " + std::to_string(k) + " is out of range (" + std::to_string(bindposes.size()) + " bind poses)";
  for (size_t b = 0; b < blendShapes.size(); ++b) {
    const BlendShape& s = blendShapes[b];
    for (size_t len : {s.deltaVertices.size(), s.deltaNormals.size(), s.deltaTangents.size()})
      if (len != 0 && len != n) return "blend shape " + std::to_string(b) + " has " + std::to_string(len) +
                                       " deltas for " + std::to_string(n) + " vertices";
  }
  if (indices.size() % 3 != 0) return "the index count is not a multiple of 3";
  for (uint32_t i : indices)
    if (i >= n) return "index " + std::to_string(i) + " is out of range (" + std::to_string(n) + " vertices)";
  // The count is compared with what remains after the start because adding the two could wrap in
  // 32 bits: 3 + 4294967295 would come out as 2 and pass.
  for (const SubMesh& s : subMeshes)
    if (s.indexStart > indices.size() || s.indexCount > indices.size() - s.indexStart || s.indexCount % 3 != 0)
      return "a sub-mesh lies outside the indices";
  return "";
}

// Does not touch normals or tangents; recalculate those first if they depend on the edit.
void Mesh::Apply() {
  RecalculateBounds();
  ++revision_;
}

std::unique_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
  auto mesh = std::make_unique<Mesh>();
  Builder b{*mesh};
  const int sides = 24;
  switch (type) {
    case PrimitiveType::Plane:
      b.grid(10, 10, [](float u, float v) { return PN{{(u - 0.5f) * 10, 0, (v - 0.5f) * 10}, {0, 1, 0}}; });
      break;
    case PrimitiveType::Quad:
      b.grid(1, 1, [](float u, float v) { return PN{{u - 0.5f, v - 0.5f, 0}, {0, 0, -1}}; });
      break;
    case PrimitiveType::Cube:
      Box(b);
      break;
    case PrimitiveType::Sphere:
      // v runs the angle from -90 to 90 degrees: v = 0 is the bottom pole with radius 0, v = 0.5
      // the equator with radius 0.5.
      Revolve(b, 16, sides, [](float v) {
        float a = (v - 0.5f) * math::PI;
        return std::array<float, 4>{std::cos(a) * 0.5f, std::sin(a) * 0.5f, std::cos(a), std::sin(a)};
      });
      break;
    case PrimitiveType::Cylinder:
      // Two units high, one across.
      Revolve(b, 1, sides, [](float v) { return std::array<float, 4>{0.5f, v * 2 - 1, 1, 0}; });
      Disc(b, 1, 1, sides);
      Disc(b, -1, -1, sides);
      break;
    case PrimitiveType::Capsule:
      // Two units high, one across: hemispheres of radius 0.5 on a one-unit body.
      Revolve(b, 17, sides, [](float v) {
        // 8 rings for each cap, one for the body.
        float k = v * 17;
        float a;
        float y;
        // k = 4 is halfway up the lower cap: the angle is -45 degrees, so radius 0.354 and y
        // -0.854. The branches meet at k = 8 and k = 9, so a k rounded slightly to either side
        // still lands on the same ring.
        if (k <= 8) {
          a = (k / 8 - 1) * math::PI * 0.5f;
          y = -0.5f;
        } else if (k >= 9) {
          a = ((k - 9) / 8) * math::PI * 0.5f;
          y = 0.5f;
        } else {
          a = 0;
          y = -0.5f + (k - 8);
        }
        return std::array<float, 4>{std::cos(a) * 0.5f, y + std::sin(a) * 0.5f, std::cos(a), std::sin(a)};
      });
      break;
  }
  FixWinding(*mesh);
  mesh->setName(kPrimitiveNames[static_cast<int>(type)]);
  mesh->Apply();
  return mesh;
}

// Goes through the asset path, so type 3 loads "primitives/Sphere". It needs a current engine, and
// a value outside the enum gives null.
Mesh* Mesh::Primitive(PrimitiveType type) {
  int i = static_cast<int>(type);
  if (i < 0 || i >= 6) return nullptr;
  return Engine::Current().assets().Load<Mesh>(std::string(kPrimitiveFolder) + kPrimitiveNames[i]);
}

}  // namespace eng
