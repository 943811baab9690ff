/*
 * Turns a .gltf or .glb into engine objects in two stages. ParseGltf checks the bytes, lets
 * tinygltf parse them with file access going through ReadCb, and fills a GltfModelData with nodes,
 * meshes, materials, cameras, lights and animations, already in the engine's axes.
 * BuildGltfTemplate then hands textures, materials and meshes to the AssetDatabase and builds the
 * object tree from the nodes. Errors in structure are thrown as runtime_error; an image that
 * cannot be used becomes a warning. ReadState and MeshBudget carry running totals across one
 * parse, so the limits hold for the model as a whole.
 */
#include "engine/render/GltfModel.hpp"
#include "engine/render/GltfRead.hpp"

// Before tinygltf, whose implementation part changes the visibility the
// JSON library's types are seen with.
#include "engine/assets/SceneFile.hpp"

// tinygltf reads no file and decodes no image by itself: both go through the
// callbacks below, which apply the caps and the assets-root rule.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <fstream>  // tinygltf's writers use it even without its file system
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/JsonText.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/GltfSkin.hpp"
#include "engine/reflect/ErrorText.hpp"
#include "engine/render/ImageDecode.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;

namespace eng {

// Defined here, where Mesh and Texture are complete types: destroying or replacing the unique_ptrs
// that hold them needs their full definitions.
GltfModelData::GltfModelData() = default;
GltfModelData::~GltfModelData() = default;
GltfModelData::GltfModelData(GltfModelData&&) noexcept = default;
GltfModelData& GltfModelData::operator=(GltfModelData&&) noexcept = default;

namespace {

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// Passed to the callbacks as tinygltf's user pointer. It must live until the materials are read,
// since ImageBytes calls ReadCb with it long after the parser has returned.
struct ReadState {
  const GltfFileReader* read;
  const GltfLimits* limits;
  // Bytes delivered so far, by buffers and external images together. A file is added before the
  // comparison, so the one that goes past the limit is counted too.
  size_t total = 0;
  std::string error;  // the first refusal, which tinygltf's own message would hide
};

bool FileExistsCb(const std::string&, void*) { return true; }  // the read decides
std::string ExpandCb(const std::string& p, void*) { return p; }
// Reads one external file through the caller's reader. Every refusal falls out of the chain to the
// common tail below, which builds the message; success returns from inside the chain. When the
// reader itself fails, the empty branch leaves its own reason in `why`.
bool ReadCb(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto* st = static_cast<ReadState*>(user);
  std::string why;
  if (!st->read || !*st->read) why = "external files are not allowed here";
  else if (!(*st->read)(path, out, &why)) {
  } else if (out->size() > st->limits->maxFileBytes) {
    why = "file is larger than " + std::to_string(st->limits->maxFileBytes) + " bytes";
  } else if ((st->total += out->size()) > st->limits->maxTotalBytes) {
    why = "the model's files exceed " + std::to_string(st->limits->maxTotalBytes) + " bytes";
  } else {
    return true;
  }
  // A file refused for its size has already been read in full, so its bytes are dropped before the
  // parser could use them.
  out->clear();
  std::string msg = QuoteForError(path) + ": " + why;
  if (st->error.empty()) st->error = msg;
  if (err) *err += msg;
  return false;
}
bool WriteCb(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not supported";
  return false;
}

// Images are only kept here (as their file's bytes); which ones are decoded
// is decided once the nodes are known. External images are not read by
// tinygltf at all (TINYGLTF_NO_EXTERNAL_IMAGE), nor are those in buffer views.
bool ImageCb(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
             int size, void*) {
  // In practice this keeps images given as data URIs. An image with a buffer view is left alone,
  // as ImageBytes copies it out of the buffer when a material needs it. The callback returns true
  // even with nothing kept, so an image alone does not fail the parse.
  if (image->bufferView < 0 && bytes && size > 0) {
    image->as_is = true;
    image->image.assign(bytes, bytes + size);
  }
  return true;
}

// The bytes of element i of an accessor, checked against its buffer. Sparse
// accessors and those without a buffer view are made into `owned`.
struct View {
  // Points either into the model's buffer or into `owned`. In the first case the view must not
  // outlive the model; in the second, copies of the view share the storage and keep it alive.
  const unsigned char* base = nullptr;
  // Stride is the distance between elements and elem the bytes one element fills; they differ when
  // attributes are interleaved. A float VEC3 beside a float VEC2 has elem 12 and stride 20.
  size_t stride = 0, count = 0, elem = 0;
  int components = 0, componentType = 0;
  bool normalized = false;
  std::shared_ptr<std::vector<unsigned char>> owned;
  // Does not check i: AccessorView has verified the range up to count, and callers must stay below
  // it.
  const unsigned char* at(size_t i) const { return base + i * stride; }
};

// Zero marks a type that is not read, such as MAT2 or MAT3, and AccessorView refuses the accessor
// on seeing it.
int ComponentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT4: return 16;  // inverse bind matrices (floats: no column padding)
    default: return 0;
  }
}
// Zero marks an unknown component type here as well. AccessorView relies on that to refuse it
// before the size is used as a stride or in a product.
size_t SizeOf(int componentType) {
  switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

// `length` bytes at `offset` into buffer view `index`, checked.
const unsigned char* ViewBytes(const tinygltf::Model& m, int index, uint64_t offset, uint64_t length,
                               const std::string& what) {
  // These tests run in order: each index is verified before it is used, and the view is known to
  // lie inside its buffer before the offset is compared with the view.
  if (index < 0 || static_cast<size_t>(index) >= m.bufferViews.size()) Fail(what + ": no buffer view " + std::to_string(index));
  const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(index)];
  if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) Fail(what + ": no buffer");
  const auto& data = m.buffers[static_cast<size_t>(bv.buffer)].data;
  if (uint64_t(bv.byteOffset) + uint64_t(bv.byteLength) > data.size()) Fail(what + ": the buffer view runs past its buffer");
  // Subtracting instead of adding offset and length avoids overflow with huge values from the
  // file. With a view of 100 bytes and offset 96, a length of 8 is refused because only 4 bytes
  // remain.
  if (offset > bv.byteLength || length > bv.byteLength - offset) Fail(what + ": the accessor runs past its buffer view");
  return data.data() + bv.byteOffset + offset;
}

// Declared early because AccessorView reads sparse indices with it.
uint32_t Index(const View& v, size_t i);

// Resolves an accessor to a View whose elements can be read without further checks. Dense
// accessors are viewed in place; the others are rebuilt in memory. Every failure throws, with
// `what` naming the place in the model.
View AccessorView(const tinygltf::Model& m, int index, const std::string& what, size_t maxCount) {
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) Fail(what + ": no accessor " + std::to_string(index));
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
  View v;
  v.components = ComponentsOf(a.type);
  v.componentType = a.componentType;
  v.normalized = a.normalized;
  size_t cs = SizeOf(a.componentType);
  if (v.components == 0 || cs == 0) Fail(what + ": unsupported accessor type");
  v.elem = cs * static_cast<size_t>(v.components);
  v.count = a.count;
  // Checked before any memory is sized by the count. An accessor without a buffer view needs no
  // data in the file, so its count could otherwise ask for any amount of zeros.
  if (v.count > maxCount) Fail(what + ": " + std::to_string(v.count) + " elements is beyond the limit");
  if (a.bufferView >= 0) {
    if (static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) Fail(what + ": no buffer view " + std::to_string(a.bufferView));
    const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(a.bufferView)];
    // A stride of zero in the file means the elements are tightly packed.
    v.stride = bv.byteStride ? bv.byteStride : v.elem;
    if (v.stride < v.elem) Fail(what + ": the byte stride is smaller than an element");
    // Everything in 64 bits: offsets and counts come from the file.
    uint64_t span = v.count ? uint64_t(v.stride) * (uint64_t(v.count) - 1) + v.elem : 0;
    // The last element needs no padding after it, so the span is stride * (count - 1) + elem.
    // Three float VEC3 with a stride of 16 take 2 * 16 + 12 = 44 bytes, not 48. An empty accessor
    // has a span of 0, which also keeps count - 1 from wrapping.
    v.base = ViewBytes(m, a.bufferView, a.byteOffset, span, what);
  }
  if (a.bufferView >= 0 && !a.sparse.isSparse) return v;
  // Zeros where there is no buffer view, then the sparse substitution; packed.
  auto owned = std::make_shared<std::vector<unsigned char>>(v.count * v.elem, 0);
  // Copying element by element removes the stride, so the substitution below can address packed
  // elements directly.
  if (v.base)
    for (size_t i = 0; i < v.count; ++i) std::memcpy(owned->data() + i * v.elem, v.at(i), v.elem);
  if (a.sparse.isSparse) {
    const auto& sp = a.sparse;
    // At most one substitution per element is accepted, which bounds the loop below by the count
    // limit already applied.
    if (sp.count < 0 || static_cast<size_t>(sp.count) > v.count) Fail(what + ": the sparse count is out of range");
    View idx;
    idx.componentType = sp.indices.componentType;
    idx.elem = idx.stride = SizeOf(idx.componentType);
    idx.count = static_cast<size_t>(sp.count);
    // Tested before the first call of Index, which would read four bytes for any type it does not
    // list.
    if (idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
      Fail(what + ": sparse indices are not unsigned integers");
    if (sp.indices.byteOffset < 0 || sp.values.byteOffset < 0) Fail(what + ": a negative sparse offset");
    idx.base = ViewBytes(m, sp.indices.bufferView, uint64_t(sp.indices.byteOffset), uint64_t(idx.elem) * idx.count,
                         what + " sparse indices");
    const unsigned char* values = ViewBytes(m, sp.values.bufferView, uint64_t(sp.values.byteOffset),
                                            uint64_t(v.elem) * idx.count, what + " sparse values");
    for (size_t k = 0; k < idx.count; ++k) {
      // The target index comes from the file and is checked before the write. If an index occurs
      // twice, the later value replaces the earlier one.
      uint32_t at = Index(idx, k);
      if (at >= v.count) Fail(what + ": sparse index " + std::to_string(at) + " is out of range");
      std::memcpy(owned->data() + size_t{at} * v.elem, values + k * v.elem, v.elem);
    }
  }
  // The view is switched over to the packed copy: base and stride must change together, as the old
  // stride belongs to the file's layout.
  v.owned = std::move(owned);
  v.base = v.owned->data();
  v.stride = v.elem;
  return v;
}

// Reads one component as a float. memcpy is used for types wider than a byte because nothing
// guarantees that the data is aligned. Normalized integers are scaled to 0..1 or -1..1; plain ones
// keep their value, so an unsigned byte of 51 gives 0.2 or 51.
float Component(const View& v, size_t i, int c) {
  const unsigned char* p = v.at(i) + static_cast<size_t>(c) * SizeOf(v.componentType);
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
      // NaN and infinities become 0 here, so they do not spread into bounds, normals or matrices
      // computed from the vertices.
      return std::isfinite(f) ? f : 0.0f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return v.normalized ? p[0] / 255.0f : p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p, 2);
      return v.normalized ? s / 65535.0f : s;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      auto s = static_cast<int8_t>(p[0]);
      // The signed range has one value more on the negative side: -128 / 127 is about -1.008,
      // which the max brings back to -1. The 16-bit case below does the same for -32768.
      return v.normalized ? std::max(s / 127.0f, -1.0f) : s;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t s;
      std::memcpy(&s, p, 2);
      return v.normalized ? std::max(s / 32767.0f, -1.0f) : s;
    }
    // 32-bit integers end up here and read as 0; ReadMesh refuses them for its vertex streams
    // beforehand.
    default: return 0;
  }
}

uint32_t Index(const View& v, size_t i) {
  const unsigned char* p = v.at(i);
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t s;
      std::memcpy(&s, p, 2);
      return s;
    }
    // Takes anything else as 32 bits wide. Callers must have ruled out signed and float types, as
    // AccessorView does for sparse indices and ReadMesh for triangle indices.
    default: {
      uint32_t u;
      std::memcpy(&u, p, 4);
      return u;
    }
  }
}

std::vector<float> AccessorFloats(const tinygltf::Model& m, int accessor, const std::string& what, size_t maxCount,
                                  int* components) {
  // The result is flat, element after element: two VEC3 give x0 y0 z0 x1 y1 z1. The component
  // count goes back through the pointer, so the caller can judge the type.
  View v = AccessorView(m, accessor, what, maxCount);
  *components = v.components;
  std::vector<float> out;
  out.reserve(v.count * static_cast<size_t>(v.components));
  for (size_t i = 0; i < v.count; ++i)
    for (int c = 0; c < v.components; ++c) out.push_back(Component(v, i, c));
  return out;
}

// The importer's accessor reading, for GltfSkin.cpp.
gltf::AccessorReader FloatReader(const tinygltf::Model& m, size_t maxCount) {
  // The returned reader holds a reference to the model, so it must not be kept after the model is
  // gone. The count limit is copied into it and applies to each accessor separately.
  return [&m, maxCount](int index, const std::string& what) {
    View v = AccessorView(m, index, what, maxCount);
    gltf::FloatAccessor a;
    a.components = v.components, a.componentType = v.componentType, a.normalized = v.normalized, a.count = v.count;
    a.values.resize(v.count * static_cast<size_t>(v.components));
    for (size_t i = 0; i < v.count; ++i)
      for (int c = 0; c < v.components; ++c)
        a.values[i * static_cast<size_t>(v.components) + static_cast<size_t>(c)] = Component(v, i, c);
    return a;
  };
}

// Triangle lists from the index (or vertex) order of a primitive; strips and
// fans become lists, in glTF's counter-clockwise order.
std::vector<uint32_t> TriangleList(std::vector<uint32_t> order, int mode, const std::string& what) {
  // A mode of -1, meaning none was set, is treated as a triangle list, as it is in ReadMesh.
  if (mode == TINYGLTF_MODE_TRIANGLES || mode == -1) {
    if (order.size() % 3 != 0) Fail(what + ": the index count is not a multiple of 3");
    return order;
  }
  std::vector<uint32_t> list;
  const size_t n = order.size();
  // With fewer than three indices there is no triangle and the result is empty. The test also
  // keeps n - 2 from wrapping to a huge reservation.
  if (n >= 3) list.reserve((n - 2) * 3);
  for (size_t i = 0; i + 2 < n; ++i) {
    // In a strip every second triangle is reversed, so the last two corners swap when i is odd: 0
    // 1 2 3 becomes (0, 1, 2) and (1, 3, 2). A fan shares its first vertex, so the same four give
    // (1, 2, 0) and (2, 3, 0).
    if (mode == TINYGLTF_MODE_TRIANGLE_STRIP)
      list.insert(list.end(), {order[i], order[i + 1 + i % 2], order[i + 2 - i % 2]});
    else
      list.insert(list.end(), {order[i + 1], order[i + 2], order[0]});
  }
  return list;
}

// One primitive's streams in our axes, before they join the mesh.
struct Streams {
  // The length of pos is the primitive's vertex count. The other streams are either empty, meaning
  // the file does not have them, or of that same length.
  std::vector<Vector3> pos, nrm;
  std::vector<Vector4> tan;
  std::vector<Vector2> uv, uv2;
  std::vector<Color> col;
  std::vector<uint32_t> tri;  // triangle list in our (clockwise) order
  gltf::DeformStreams deform;  // joints, weights, morph targets
};

// Each triangle gets its own corners and its face's normal: what a model
// without normals is meant to look like (flat shaded).
void Unweld(Streams& s) {
  // Builds the new streams by looking up each one through s.tri, whose indices ReadMesh has
  // already checked. Vertices that no triangle uses disappear, and a vertex used by four triangles
  // becomes four.
  Streams f;
  auto copy = [&](auto& from, auto& to) {
    if (from.empty()) return;
    to.reserve(s.tri.size());
    for (uint32_t i : s.tri) to.push_back(from[i]);
  };
  copy(s.pos, f.pos);
  copy(s.tan, f.tan);
  copy(s.uv, f.uv);
  copy(s.uv2, f.uv2);
  copy(s.col, f.col);
  f.deform = std::move(s.deform);
  // Joints, weights and morph targets must follow the same reordering, or they would belong to the
  // wrong corners.
  f.deform.Remap(s.tri);
  f.nrm.reserve(f.pos.size());
  for (size_t i = 0; i + 2 < f.pos.size(); i += 3) {
    // The triangles are already in our winding, so this cross product points out of the front. The
    // file's corners (0,0,0), (1,0,0), (0,1,0) face +z; after mirroring and swapping, the edges
    // are (0,1,0) and (1,0,0), whose cross product is (0,0,-1), the mirrored normal.
    Vector3 n = Vector3::Cross(f.pos[i + 1] - f.pos[i], f.pos[i + 2] - f.pos[i]);
    // A triangle without area has no direction to normalise, so it gets an upward normal instead
    // of NaN.
    n = n.magnitude() > 0 ? n.normalized() : Vector3{0, 1, 0};
    f.nrm.insert(f.nrm.end(), {n, n, n});
  }
  f.tri.resize(f.pos.size());
  // The corners were written out in triangle order, so the index list simply counts up.
  for (size_t i = 0; i < f.tri.size(); ++i) f.tri[i] = static_cast<uint32_t>(i);
  s = std::move(f);
}

// One instance serves all the meshes of a model. Decoding can grow data far beyond the file's
// size, since several accessors may share the same bytes and sparse ones may hold none, so file
// limits alone do not bound memory.
struct MeshBudget {
  const GltfLimits* lim;
  size_t used = 0;
  size_t droppedJointSets = 0;  // primitives with a second set of joints and weights
  // Bytes of the streams a primitive will hold, taken before any is read.
  void take(size_t vertices, size_t vertexBytes, size_t indices, const std::string& what) {
    // An index takes 4 bytes: 1000 vertices of 24 bytes with 3000 indices add up to 36000 bytes.
    uint64_t bytes = uint64_t(vertices) * vertexBytes + uint64_t(indices) * 4;
    // The first test makes the subtraction in the second valid, and comparing against the
    // remainder keeps used + bytes from overflowing.
    if (bytes > lim->maxDecodedBytes || used > lim->maxDecodedBytes - bytes)
      Fail(what + ": the model's meshes would decode to more than " + std::to_string(lim->maxDecodedBytes >> 20) +
           " MiB (" + std::to_string((used + bytes) >> 20) + " MiB asked for)");
    used += static_cast<size_t>(bytes);
  }
};

// Works in two passes: each primitive is read into Streams of its own, then all are joined into
// one Mesh with a submesh per primitive. The second pass needs the first to be complete, because
// whether a stream exists in the mesh depends on all the primitives.
void ReadMesh(const tinygltf::Model& m, size_t mi, const GltfLimits& lim, MeshBudget& budget, GltfModelData& out,
              size_t* skippedPrimitives) {
  const tinygltf::Mesh& gm = m.meshes[mi];
  auto mesh = std::make_unique<Mesh>();
  const std::string meshName = gm.name.empty() ? "mesh" + std::to_string(mi) : gm.name;
  mesh->setName(meshName);
  std::vector<int> mats;
  std::vector<Streams> prims;
  for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
    const tinygltf::Primitive& p = gm.primitives[pi];
    std::string what = "mesh " + std::to_string(mi) + " (" + QuoteForError(meshName) + ") primitive " + std::to_string(pi);
    // Skipped before anything is added to prims or mats, so the material list stays parallel to
    // the submeshes.
    if (p.mode == TINYGLTF_MODE_POINTS || p.mode == TINYGLTF_MODE_LINE || p.mode == TINYGLTF_MODE_LINE_LOOP ||
        p.mode == TINYGLTF_MODE_LINE_STRIP) {
      ++*skippedPrimitives;
      continue;
    }
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        p.mode != TINYGLTF_MODE_TRIANGLE_FAN && p.mode != -1)
      Fail(what + ": unknown primitive mode " + std::to_string(p.mode));
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end())
      Fail(what + (p.extensions.count("KHR_draco_mesh_compression") ? ": Draco-compressed meshes are not supported"
                                                                     : ": no POSITION"));
    // POSITION fixes the vertex count that the other attributes are compared with.
    View vp = AccessorView(m, pos->second, what + " POSITION", lim.maxVertices);
    // Floats, or (quantized) integers of any size but 32 bits.
    auto checkType = [&](const View& v, const char* name) {
      if (v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) Fail(what + ": " + name + " has 32-bit integer components");
    };
    checkType(vp, "POSITION");
    if (vp.components != 3) Fail(what + ": POSITION is not VEC3");
    // A missing attribute gives nullopt, which the code below treats as optional. One that is
    // present but has the wrong count or type refuses the model, so the loops below can read
    // vp.count elements from every stream.
    auto stream = [&](const char* name, int minC, int maxC) -> std::optional<View> {
      auto it = p.attributes.find(name);
      if (it == p.attributes.end()) return std::nullopt;
      View v = AccessorView(m, it->second, what + " " + name, lim.maxVertices);
      if (v.count != vp.count) Fail(what + ": " + name + " and POSITION differ in count");
      if (v.components < minC || v.components > maxC) Fail(what + ": " + name + " has the wrong type");
      checkType(v, name);
      return v;
    };
    auto n = stream("NORMAL", 3, 3);
    auto t0 = stream("TEXCOORD_0", 2, 2);
    auto t1 = stream("TEXCOORD_1", 2, 2);
    auto c = stream("COLOR_0", 3, 4);
    auto tg = stream("TANGENT", 4, 4);

    std::vector<uint32_t> order;
    size_t indexCount = vp.count;
    std::optional<View> vi;
    if (p.indices >= 0) {
      vi = AccessorView(m, p.indices, what + " indices", lim.maxIndices);
      if (vi->components != 1 || vi->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
          vi->componentType == TINYGLTF_COMPONENT_TYPE_BYTE || vi->componentType == TINYGLTF_COMPONENT_TYPE_SHORT)
        Fail(what + ": indices are not unsigned integers");
      // Without an index accessor the vertices are taken in order, and the index count stays equal
      // to the vertex count.
      indexCount = vi->count;
    }
    // Unwelding makes a vertex of every index: it is counted as such.
    const size_t vertexBytes =
        12 + 12 + (t0 ? 8 : 0) + (t1 ? 8 : 0) + (c ? 16 : 0) + (tg ? 16 : 0) + gltf::DeformBytesPerVertex(p);
    const bool listed = p.mode == TINYGLTF_MODE_TRIANGLES || p.mode == -1;
    // Strips and fans are charged three indices for each one given, an upper bound on n - 2
    // triangles. Without normals, 100 vertices and a list of 300 indices count as 300 vertices: at
    // 24 bytes, plus 4 for each index, that is 8400 bytes.
    budget.take(n ? vp.count : std::max(vp.count, indexCount * (listed ? 1 : 3)), vertexBytes,
                indexCount * (listed ? 1 : 3), what);

    Streams s;
    s.pos.reserve(vp.count);
    // Negating z turns glTF's right-handed axes into our left-handed ones; normals and tangents
    // below must be mirrored with the positions.
    for (size_t i = 0; i < vp.count; ++i) s.pos.push_back({Component(vp, i, 0), Component(vp, i, 1), -Component(vp, i, 2)});
    if (n)
      for (size_t i = 0; i < vp.count; ++i) {
        Vector3 v{Component(*n, i, 0), Component(*n, i, 1), -Component(*n, i, 2)};
        s.nrm.push_back(v.magnitude() > 0 ? v.normalized() : Vector3{0, 1, 0});  // quantized ones are near unit
      }
    // The v coordinate is turned over, as glTF counts it from the top of the image: 0.25 becomes
    // 0.75.
    if (t0)
      for (size_t i = 0; i < vp.count; ++i) s.uv.push_back({Component(*t0, i, 0), 1 - Component(*t0, i, 1)});
    if (t1)
      for (size_t i = 0; i < vp.count; ++i) s.uv2.push_back({Component(*t1, i, 0), 1 - Component(*t1, i, 1)});
    if (c)  // linear in the file; the engine stores colours sRGB-encoded
      for (size_t i = 0; i < vp.count; ++i)
        s.col.push_back(LinearToSrgb(Color{Component(*c, i, 0), Component(*c, i, 1), Component(*c, i, 2),
                                           c->components == 4 ? Component(*c, i, 3) : 1.0f}));
    // z is mirrored like a normal. w flips as well, because the cross product of two mirrored
    // vectors points opposite to the mirrored cross product; keeping w would turn the bitangent
    // round.
    if (tg)
      for (size_t i = 0; i < vp.count; ++i)
        s.tan.push_back({Component(*tg, i, 0), Component(*tg, i, 1), -Component(*tg, i, 2), -Component(*tg, i, 3)});
    order.reserve(indexCount);
    if (vi)
      for (size_t i = 0; i < vi->count; ++i) order.push_back(Index(*vi, i));
    else
      for (size_t i = 0; i < vp.count; ++i) order.push_back(static_cast<uint32_t>(i));
    std::vector<uint32_t> tri = TriangleList(std::move(order), p.mode, what);
    s.tri.reserve(tri.size());
    for (size_t i = 0; i < tri.size(); i += 3) {
      // Checked before the indices are used for anything: Unweld looks up the streams with them,
      // and the finished mesh keeps them.
      for (size_t k = 0; k < 3; ++k)
        if (tri[i + k] >= vp.count) Fail(what + ": index " + std::to_string(tri[i + k]) + " is out of range");
      // Mirroring z turns the winding; ours is clockwise seen from the front.
      s.tri.insert(s.tri.end(), {tri[i], tri[i + 2], tri[i + 1]});
    }
    // Gets the count of the vertices as stored in the file, so it must run before Unweld changes
    // that number.
    gltf::ReadDeformStreams(p, vp.count, what, FloatReader(m, lim.maxVertices), s.deform, &budget.droppedJointSets);
    // Comes last, when all streams, the triangles and the deform data are in place, since it
    // rewrites them together.
    if (!n) Unweld(s);
    // A negative index means no material and is kept as such; BuildGltfTemplate turns it into a
    // null slot.
    if (p.material >= static_cast<int>(m.materials.size())) Fail(what + ": no material " + std::to_string(p.material));
    mats.push_back(p.material);
    prims.push_back(std::move(s));
  }
  // A stream some primitives lack is filled in for them (default values).
  bool anyTan = false, allTan = true, anyUv = false, anyUv2 = false, anyCol = false, anySkin = false;
  size_t vertices = 0, indices = 0, targets = 0;
  for (const Streams& s : prims) {
    // Tangents are the exception to filling in: they are kept only if every primitive that has
    // vertices brings them. A zero default would be no usable direction, whereas missing uvs or
    // colours have a harmless one.
    anyTan |= !s.tan.empty(), allTan &= !s.tan.empty() || s.pos.empty();
    anyUv |= !s.uv.empty(), anyUv2 |= !s.uv2.empty(), anyCol |= !s.col.empty();
    vertices += s.pos.size(), indices += s.tri.size();
    anySkin |= !s.deform.joints.empty(), targets = std::max(targets, s.deform.targets.size());
  }
  // Each accessor was within the limit by itself, but unwelding and joining can bring the sum
  // above it. The check also precedes the casts of positions and counts to 32 bits.
  if (vertices > lim.maxVertices) Fail("mesh " + std::to_string(mi) + " (" + QuoteForError(meshName) + "): too many vertices");
  // Joined, every primitive holds every target's offsets and the joints.
  budget.take(vertices, targets * 36 + (anySkin ? 24 : 0), 0, "mesh " + std::to_string(mi));
  if (indices > lim.maxIndices) Fail("mesh " + std::to_string(mi) + " (" + QuoteForError(meshName) + "): too many indices");
  for (Streams& s : prims) {
    // Indices count from zero in each primitive, so they are shifted by the vertices already
    // joined. After a first primitive of 24 vertices, index 0 of the second becomes 24. The base
    // must be taken before the positions are appended.
    const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    const size_t count = s.pos.size();
    auto append = [count](auto& to, auto& from, auto fill, bool wanted) {
      // A stream that is not wanted stays empty in the mesh; a wanted one always grows by `count`,
      // so that it keeps the length of the vertex array.
      if (!wanted) return;
      if (from.empty()) to.resize(to.size() + count, fill);
      else to.insert(to.end(), from.begin(), from.end());
    };
    append(mesh->vertices, s.pos, Vector3{}, true);
    append(mesh->normals, s.nrm, Vector3{0, 1, 0}, true);
    append(mesh->tangents, s.tan, Vector4{}, anyTan && allTan);
    append(mesh->uv, s.uv, Vector2{}, anyUv);
    append(mesh->uv2, s.uv2, Vector2{}, anyUv2);
    append(mesh->colors, s.col, Color::white(), anyCol);
    gltf::AppendDeformStreams(s.deform, count, anySkin, targets, *mesh);
    SubMesh sm;
    sm.indexStart = static_cast<uint32_t>(mesh->indices.size());
    sm.indexCount = static_cast<uint32_t>(s.tri.size());
    for (uint32_t i : s.tri) mesh->indices.push_back(base + i);
    mesh->subMeshes.push_back(sm);
    s = Streams();  // freed as soon as copied: the largest models hold hundreds of megabytes
  }
  gltf::AssignBindPoses(mi, *mesh, out);
  // Validate returns an empty string when it has no complaint. It runs before Apply and before the
  // mesh is stored, so a refused mesh does not reach the result.
  if (std::string why = mesh->Validate(); !why.empty()) Fail("mesh " + std::to_string(mi) + ": " + why);
  mesh->Apply();
  // Stored under the file's mesh index. Meshes that no instantiated node uses keep a null entry,
  // which leaves the node's index valid without renumbering.
  out.meshes[mi] = std::move(mesh);
  out.meshMaterials[mi] = std::move(mats);
}

// A float the file gives for a transform, or a refusal naming the node: a
// value beyond float range (1e39) or NaN would make every child's matrix NaN.
float TransformValue(double v, const std::string& node, const char* field) {
  // Compared as a double, before the cast: converting a value outside float's range is undefined
  // in C++.
  if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
    Fail(node + ": its " + field + " holds " + std::to_string(v) + ", which is not a finite number");
  return static_cast<float>(v);
}

// Wrap and filter of a glTF sampler (-1: none, the defaults: repeat, trilinear).
struct SamplerKey {
  // These values decide whether two uses of an image can share a texture. All four members take
  // part in the comparison, sRGB included, so an image used both as colour and as data gives two
  // textures.
  TextureWrapMode u = TextureWrapMode::Repeat, v = TextureWrapMode::Repeat;
  FilterMode filter = FilterMode::Trilinear;
  bool sRGB = false;
  bool operator==(const SamplerKey&) const = default;
};

TextureWrapMode WrapOf(int gl) {
  switch (gl) {
    case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return TextureWrapMode::Clamp;
    case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return TextureWrapMode::Mirror;
    // Repeat covers the plain repeat value as well as any unknown number.
    default: return TextureWrapMode::Repeat;
  }
}

SamplerKey SamplerOf(const tinygltf::Model& m, int sampler, bool srgb) {
  SamplerKey k;
  k.sRGB = srgb;
  // An index outside the list is not an error here; it gives the same defaults as no sampler at
  // all.
  if (sampler < 0 || static_cast<size_t>(sampler) >= m.samplers.size()) return k;
  const tinygltf::Sampler& s = m.samplers[static_cast<size_t>(sampler)];
  k.u = WrapOf(s.wrapS);
  k.v = WrapOf(s.wrapT);
  // Point filtering needs a nearest magnification filter and a minification filter that is nearest
  // or unset. Nearest magnification with LINEAR_MIPMAP_LINEAR therefore stays trilinear, and
  // linear magnification with NEAREST minification becomes bilinear.
  if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST &&
      (s.minFilter == -1 || s.minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST))
    k.filter = FilterMode::Point;
  else if (s.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR || s.minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST ||
           s.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST ||
           s.minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST)
    k.filter = FilterMode::Bilinear;
  return k;
}

float Finite(double v, float fallback) { return std::isfinite(v) ? static_cast<float>(v) : fallback; }

// The material mapping: factors, maps, samplers, texture transforms. An
// image used with other sampler settings (or as colour and as data) gets a
// copy of its texture for each, since settings live on the texture.
// Decodes image i (each call a texture of its own), or gives the reason it cannot.
using ImageDecoder = std::function<std::unique_ptr<Texture>(size_t image, std::string* why)>;

void ReadMaterials(const tinygltf::Model& m, const std::vector<bool>& used, const ImageDecoder& decode,
                   GltfModelData& out) {
  // One list per image, of the settings seen so far and the texture made for each. Its size is
  // fixed at the image count, so it still tells whether an image index is valid after out.textures
  // has grown.
  std::vector<std::vector<std::pair<SamplerKey, int>>> variants(out.textures.size());
  bool materialUsed = false;
  // Resolves one texture reference of a material to a slot. No reference gives a slot without a
  // texture. The texture and image indices are checked before the test for use, so a bad index
  // refuses the model even in a material that nothing draws with.
  auto slot = [&](const std::string& what, int index, int texCoord, const tinygltf::ExtensionMap& ext, bool srgb) {
    GltfModelData::TextureSlot ts;
    if (index < 0) return ts;
    if (static_cast<size_t>(index) >= m.textures.size()) Fail(what + ": no texture " + std::to_string(index));
    const tinygltf::Texture& tex = m.textures[static_cast<size_t>(index)];
    const int src = tex.source;
    if (src < 0 || static_cast<size_t>(src) >= variants.size()) Fail("texture " + std::to_string(index) + ": no image");
    if (!materialUsed) return ts;  // no instantiated node draws with it: nothing decoded
    const SamplerKey key = SamplerOf(m, tex.sampler, srgb);
    auto& vs = variants[static_cast<size_t>(src)];
    // A second use with equal settings shares the texture found here, and the decoder is not
    // called again.
    for (auto& [k, t] : vs)
      if (k == key) ts.texture = t;
    if (ts.texture < 0) {
      std::string why;
      std::unique_ptr<Texture> t = decode(static_cast<size_t>(src), &why);
      // A bad image costs the material its map, not the whole model. Nothing is recorded in
      // variants, so another slot with this image asks again and gets a warning that names its own
      // material.
      if (!t) {
        out.warnings.push_back("image " + std::to_string(src) + " (" + QuoteForError(m.images[static_cast<size_t>(src)].name) +
                               "): " + why + "; " + what + " draws untextured");
        return GltfModelData::TextureSlot{};
      }
      t->wrapModeU = key.u, t->wrapModeV = key.v, t->filterMode = key.filter, t->sRGB = key.sRGB;
      // The first use keeps the image's index; other settings get a copy of
      // their own (decoded again from the same encoded bytes).
      auto& at = out.textures[static_cast<size_t>(src)];
      // With three images, the first use of image 1 takes index 1 and a use with other settings
      // gets index 3. `at` refers into out.textures, so it must not be touched after the push_back
      // below, which may move the elements.
      ts.texture = at ? static_cast<int>(out.textures.size()) : src;
      if (at)
        out.textures.push_back(std::move(t));
      else
        at = std::move(t);
      vs.push_back({key, ts.texture});
    }
    // There are two uv sets, so a higher set number from the file falls back to the second: 3
    // becomes 1.
    ts.uv = std::clamp(texCoord, 0, 1);
    if (auto it = ext.find("KHR_texture_transform"); it != ext.end() && it->second.IsObject()) {
      const tinygltf::Value& x = it->second;
      // Takes a pair only if it is an array of exactly two; an entry that is not a number keeps
      // its default.
      auto pair = [&](const char* name, float* into) {
        if (!x.Has(name) || x.Get(name).ArrayLen() != 2) return;
        for (int k = 0; k < 2; ++k)
          if (x.Get(name).Get(k).IsNumber()) into[k] = Finite(x.Get(name).Get(k).GetNumberAsDouble(), into[k]);
      };
      pair("offset", ts.offset);
      pair("scale", ts.scale);
      if (x.Has("rotation") && x.Get("rotation").IsNumber()) ts.rotation = Finite(x.Get("rotation").GetNumberAsDouble(), 0);
      // The extension's own set number replaces the one from the texture reference, so this must
      // come after the assignment above.
      if (x.Has("texCoord") && x.Get("texCoord").IsInt()) ts.uv = std::clamp(x.Get("texCoord").GetNumberAsInt(), 0, 1);
    }
    return ts;
  };
  auto unit = [](double v, float fallback) { return std::clamp(Finite(v, fallback), 0.0f, 1.0f); };
  for (size_t mi = 0; mi < m.materials.size(); ++mi) {
    const tinygltf::Material& gm = m.materials[mi];
    // The slot lambda reads this flag by reference, so it must be set before the first slot call
    // for this material.
    materialUsed = used[mi];
    GltfModelData::MaterialData md;
    md.name = gm.name;
    const std::string what = "material " + QuoteForError(gm.name);
    const auto& pbr = gm.pbrMetallicRoughness;
    // A factor list of the wrong length is ignored and the default stays. Inside a list, each bad
    // number falls back by itself, and the rest is clamped to 0..1.
    if (pbr.baseColorFactor.size() == 4)
      md.baseColor = {unit(pbr.baseColorFactor[0], 1), unit(pbr.baseColorFactor[1], 1), unit(pbr.baseColorFactor[2], 1),
                      unit(pbr.baseColorFactor[3], 1)};
    if (gm.emissiveFactor.size() == 3)
      md.emissive = {unit(gm.emissiveFactor[0], 0), unit(gm.emissiveFactor[1], 0), unit(gm.emissiveFactor[2], 0), 1};
    md.metallic = unit(pbr.metallicFactor, 1);
    md.roughness = unit(pbr.roughnessFactor, 1);
    md.normalScale = Finite(gm.normalTexture.scale, 1);
    md.occlusionStrength = unit(gm.occlusionTexture.strength, 1);
    md.alphaCutoff = std::max(0.0f, Finite(gm.alphaCutoff, 0.5f));
    // 0 is opaque, 1 is cut out and 2 is blended; any unknown text counts as opaque.
    // BuildGltfTemplate tests for these numbers.
    md.alphaMode = gm.alphaMode == "BLEND" ? 2 : gm.alphaMode == "MASK" ? 1 : 0;
    md.doubleSided = gm.doubleSided;
    md.unlit = gm.extensions.count("KHR_materials_unlit") > 0;
    if (auto it = gm.extensions.find("KHR_materials_emissive_strength");
        it != gm.extensions.end() && it->second.IsObject() && it->second.Has("emissiveStrength") &&
        it->second.Get("emissiveStrength").IsNumber())
      md.emissiveStrength = std::max(0.0f, Finite(it->second.Get("emissiveStrength").GetNumberAsDouble(), 1));
    // The last argument says whether the image holds colour. It is true for base colour and
    // emission, and false for the maps whose channels are plain data.
    md.baseColorTexture = slot(what, pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord,
                               pbr.baseColorTexture.extensions, true);
    // An unlit material has no use for these maps, so they are not looked up and their images are
    // not decoded on its account.
    if (!md.unlit) {
      md.metallicRoughnessTexture = slot(what, pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord,
                                         pbr.metallicRoughnessTexture.extensions, false);
      md.normalTexture =
          slot(what, gm.normalTexture.index, gm.normalTexture.texCoord, gm.normalTexture.extensions, false);
      md.occlusionTexture =
          slot(what, gm.occlusionTexture.index, gm.occlusionTexture.texCoord, gm.occlusionTexture.extensions, false);
      md.emissiveTexture =
          slot(what, gm.emissiveTexture.index, gm.emissiveTexture.texCoord, gm.emissiveTexture.extensions, true);
    }
    // Added for unused materials too, so that the indices held by primitives stay valid.
    out.materials.push_back(md);
  }
}

void ReadNodeTransform(const tinygltf::Node& n, const std::string& node, GltfModelData::NodeData& d) {
  // A matrix takes precedence: when there is one, translation, rotation and scale are not looked
  // at.
  if (n.matrix.size() == 16) {
    // Column-major; mirrored in z on both sides.
    float c[16];
    // Multiplying by s for row and column negates the entries with exactly one z index. Entry 14,
    // the z translation, changes sign, while entry 10, where both indices are z, is negated twice
    // and stays.
    const float s[4] = {1, 1, -1, 1};
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row)
        c[col * 4 + row] = TransformValue(n.matrix[static_cast<size_t>(col * 4 + row)], node, "matrix") * s[row] * s[col];
    d.position = {c[12], c[13], c[14]};
    Vector3 x{c[0], c[1], c[2]}, y{c[4], c[5], c[6]}, z{c[8], c[9], c[10]};
    // The lengths of the columns are the scale factors. Shear has no place in position, rotation
    // and scale, so it is lost.
    d.scale = {x.magnitude(), y.magnitude(), z.magnitude()};
    // A mirroring matrix keeps its mirror as a negative x scale (the renderer
    // turns the winding of objects whose matrix has a negative determinant).
    if (Vector3::Dot(Vector3::Cross(x, y), z) < 0) d.scale.x = -d.scale.x;
    // The rotation is built from the z and y columns, so the sign given to x above does not affect
    // it. If either length is zero there is no direction to use, and the rotation keeps its
    // default.
    if (d.scale.y > 0 && d.scale.z > 0) d.rotation = Quaternion::LookRotation(z * (1 / d.scale.z), y * (1 / d.scale.y));
    return;
  }
  if (n.translation.size() == 3)
    d.position = {TransformValue(n.translation[0], node, "translation"), TransformValue(n.translation[1], node, "translation"),
                  -TransformValue(n.translation[2], node, "translation")};
  if (n.rotation.size() == 4) {
    // A mirror in z reverses rotations about x and y and leaves those about z, hence the signs.
    Quaternion q{-TransformValue(n.rotation[0], node, "rotation"), -TransformValue(n.rotation[1], node, "rotation"),
                 TransformValue(n.rotation[2], node, "rotation"), TransformValue(n.rotation[3], node, "rotation")};
    float len = std::sqrt(Quaternion::Dot(q, q));
    // Rotations in a file are often slightly off unit length and are normalised here. One near
    // zero, such as (0, 0, 0, 0), would divide by zero and becomes the identity.
    d.rotation = len > 1e-6f && std::isfinite(len) ? Quaternion{q.x / len, q.y / len, q.z / len, q.w / len}
                                                   : Quaternion::identity();
  }
  if (n.scale.size() == 3)
    d.scale = {TransformValue(n.scale[0], node, "scale"), TransformValue(n.scale[1], node, "scale"),
               TransformValue(n.scale[2], node, "scale")};
}

bool Supported(const std::string& ext) {
  for (const char* s : kGltfSupportedExtensions)
    if (ext == s) return true;
  return false;
}

// The encoded bytes of image i, or a reason it has none.
std::shared_ptr<const std::vector<uint8_t>> ImageBytes(tinygltf::Model& m, size_t i, ReadState& st, std::string* why) {
  tinygltf::Image& img = m.images[i];
  // Three sources are tried in order: a buffer view, the bytes ImageCb kept from a data URI, and
  // an external file. Failures store the reason and return null in one statement by way of the
  // comma operator.
  if (img.bufferView >= 0) {
    if (static_cast<size_t>(img.bufferView) >= m.bufferViews.size()) return *why = "no buffer view", nullptr;
    const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(img.bufferView)];
    if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) return *why = "no buffer", nullptr;
    const auto& data = m.buffers[static_cast<size_t>(bv.buffer)].data;
    // Checked again here because ViewBytes throws, which would refuse the whole model, while a bad
    // image should only give a reason.
    if (uint64_t(bv.byteOffset) + uint64_t(bv.byteLength) > data.size())
      return *why = "the buffer view runs past its buffer", nullptr;
    return std::make_shared<const std::vector<uint8_t>>(data.begin() + static_cast<long>(bv.byteOffset),
                                                        data.begin() + static_cast<long>(bv.byteOffset + bv.byteLength));
  }
  // The bytes are moved out, so a second call would not find them. ParseGltf therefore keeps the
  // result and asks once per image.
  if (!img.image.empty()) return std::make_shared<const std::vector<uint8_t>>(std::move(img.image));
  if (img.uri.empty()) return *why = "no data", nullptr;
  std::vector<unsigned char> bytes;
  std::string err;
  // ReadCb keeps only the first error it meets. Without clearing, a second missing image would be
  // reported with the name and reason of the first.
  st.error.clear();
  if (!ReadCb(&bytes, &err, tinygltf::dlib::urldecode(img.uri), &st)) return *why = st.error, nullptr;
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

// Decodes image i for a material, within this model's caps; null (and the
// reason) when refused.
std::unique_ptr<Texture> DecodeModelImage(const tinygltf::Model& m, size_t i,
                                          std::shared_ptr<const std::vector<uint8_t>> bytes, const ReadState& st,
                                          std::string* why) {
  // Looks into `bytes` without copying, so it may be used only until the bytes are moved into the
  // texture below.
  std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const GltfLimits& lim = *st.limits;
  if (!HasImageSignature(view)) return *why = "only PNG and JPEG images are read", nullptr;
  if (bytes->size() > lim.maxFileBytes) return *why = "the image is too large", nullptr;
  int w = 0, h = 0;
  // The size is taken from the encoded data before any decoding, so an image with huge dimensions
  // is refused while it is still small in memory.
  if (!ReadImageSize(view, &w, &h)) return *why = "not a readable image", nullptr;
  if (w <= 0 || h <= 0 || w > lim.maxImageSide || h > lim.maxImageSide ||
      uint64_t(w) * uint64_t(h) > lim.maxImagePixels)
    return *why = std::to_string(w) + " x " + std::to_string(h) + " is beyond the texture size limit", nullptr;
  // Exceptions stop here and become the reason, so a damaged image leads to an untextured material
  // instead of an aborted import.
  try {
    const std::string& name = m.images[i].name;
    auto t = Texture::FromEncoded(std::move(bytes), name.empty() ? "image" + std::to_string(i) : name);
    // A starting value only: ReadMaterials sets both wrap modes again from the sampler.
    t->wrapModeU = t->wrapModeV = TextureWrapMode::Repeat;
    t->setName(name);
    return t;
  } catch (const std::exception& e) {
    *why = e.what();
    return nullptr;
  }
}

}  // namespace

// Consulted by Supported for two purposes: an extension missing here refuses the model if the file
// requires it, and gives a warning if the file merely uses it.
const char* const kGltfSupportedExtensions[5] = {"KHR_materials_unlit", "KHR_texture_transform",
                                                 "KHR_materials_emissive_strength", "KHR_lights_punctual",
                                                 "KHR_mesh_quantization"};

// Parses and checks a whole model without touching the scene or the asset database. The order
// matters: nodes are verified as a forest first, then the nodes in the scene decide which meshes
// are read, and the materials of those meshes decide which images are decoded.
GltfModelData ParseGltf(const unsigned char* bytes, size_t size, const GltfFileReader& read, const GltfLimits& lim) {
  if (!bytes || size == 0) Fail("the model is empty");
  if (size > lim.maxFileBytes) Fail("the model is larger than " + std::to_string(lim.maxFileBytes) + " bytes");
  // The JSON (a .glb's first chunk) is walked recursively by tinygltf:
  // nesting is bounded before it parses.
  std::string_view json(reinterpret_cast<const char*>(bytes), size);
  // The binary form starts with a 12-byte header, followed by the length and type of the first
  // chunk at 4 bytes each, so its JSON begins at byte 20.
  const bool binary = size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
  if (binary) {
    uint32_t chunkLength = 0;
    if (size >= 20) std::memcpy(&chunkLength, bytes + 12, 4);
    // The start is limited to the size because substr throws beyond the end. A chunk length larger
    // than the file does no harm, as substr cuts it off.
    json = json.substr(std::min<size_t>(20, size), chunkLength);
  }
  if (size_t at = FindJsonNestingPast(json, lim.maxJsonDepth); at != std::string_view::npos)
    Fail("the model's JSON nests more than " + std::to_string(lim.maxJsonDepth) + " levels deep (at byte " +
         std::to_string(at + (binary ? 20 : 0)) + ")");
  ReadState st{&read, &lim, 0, {}};
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&FileExistsCb, &ExpandCb, &ReadCb, &WriteCb, &st});
  loader.SetImageLoader(&ImageCb, &st);
  tinygltf::Model m;
  std::string err, warn;
  bool ok;
  if (binary) {
    if (size > 0xffffffffu) Fail("the model is too large");
    ok = loader.LoadBinaryFromMemory(&m, &err, &warn, bytes, static_cast<unsigned>(size), "");
  } else {
    ok = loader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char*>(bytes),
                                    static_cast<unsigned>(std::min<size_t>(size, 0xffffffffu)), "");
  }
  // Looked at before `ok`: a refused file is reported in our words, and it fails the model even if
  // the parser carried on without it.
  if (!st.error.empty()) Fail(st.error);
  // tinygltf's messages quote what they refuse, a data URI included.
  if (!ok) Fail(err.empty() ? "not a glTF 2.0 model" : err.size() > 300 ? QuoteForError(err) : err);
  GltfModelData out;
  for (const std::string& e : m.extensionsRequired) {
    if (Supported(e)) continue;
    if (e == "KHR_draco_mesh_compression") Fail("the model's meshes are Draco-compressed (KHR_draco_mesh_compression), which is not supported");
    Fail("the model requires extension " + QuoteForError(e) + ", which is not supported");
  }
  for (const std::string& e : m.extensionsUsed)
    if (!Supported(e)) out.warnings.push_back("extension " + QuoteForError(e) + " is not supported; skipped");
  if (m.nodes.size() > lim.maxNodes) Fail(std::to_string(m.nodes.size()) + " nodes is beyond the limit");

  // Nodes: a forest; a node reached twice or a cycle is refused.
  auto nodeName = [&](size_t i) { return "node " + std::to_string(i) + " (" + QuoteForError(m.nodes[i].name) + ")"; };
  // -1 means no parent has claimed the node. After the loop, the nodes still at -1 are the roots.
  std::vector<int> parentOf(m.nodes.size(), -1);
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& n = m.nodes[i];
    GltfModelData::NodeData d;
    d.name = n.name.empty() ? "Node " + std::to_string(i) : n.name;  // a scene file's overrides address it so
    ReadNodeTransform(n, nodeName(i), d);
    if (n.mesh >= 0) {
      if (static_cast<size_t>(n.mesh) >= m.meshes.size()) Fail(nodeName(i) + ": no mesh " + std::to_string(n.mesh));
      d.mesh = n.mesh;
    }
    if (n.camera >= 0) {
      if (static_cast<size_t>(n.camera) >= m.cameras.size()) Fail(nodeName(i) + ": no camera " + std::to_string(n.camera));
      d.camera = n.camera;
    }
    if (auto it = n.extensions.find("KHR_lights_punctual"); it != n.extensions.end() && it->second.Has("light")) {
      int l = it->second.Get("light").GetNumberAsInt();
      if (l < 0 || static_cast<size_t>(l) >= m.lights.size()) Fail(nodeName(i) + ": no light " + std::to_string(l));
      d.light = l;
    }
    // A child index must exist and must not be the node itself. Longer cycles cannot be seen from
    // here and are found by the walk below.
    for (int c : n.children) {
      if (c < 0 || static_cast<size_t>(c) >= m.nodes.size() || static_cast<size_t>(c) == i)
        Fail(nodeName(i) + ": no child node " + std::to_string(c));
      // Also catches a child that is listed twice by the same parent.
      if (parentOf[static_cast<size_t>(c)] >= 0) Fail("node " + std::to_string(c) + " has two parents");
      parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
      d.children.push_back(c);
    }
    out.nodes.push_back(std::move(d));
  }
  // With one parent each, nodes on a cycle are exactly those no root reaches.
  // The walk also measures depth: the model's top object is level 1, as in a
  // scene file, whose limit models share.
  size_t reached = 0;
  // Nodes and their levels still to visit. Since no node has two parents, each is pushed at most
  // once and the walk ends.
  std::vector<std::pair<int, int>> stack;
  for (size_t i = 0; i < parentOf.size(); ++i)
    if (parentOf[i] < 0) stack.push_back({static_cast<int>(i), 2});
  while (!stack.empty()) {
    auto [at, depth] = stack.back();
    stack.pop_back();
    ++reached;
    if (depth > kMaxObjectDepth)
      Fail(nodeName(static_cast<size_t>(at)) + " is nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    for (int c : out.nodes[static_cast<size_t>(at)].children) stack.push_back({c, depth + 1});
  }
  // If node 0 stands alone while 1 and 2 are each other's child, the walk reaches 1 of 3 nodes and
  // the model is refused. The recursion-free walks that follow depend on this.
  if (reached != parentOf.size()) Fail("the nodes form a cycle");
  // Without a default scene the first one is used. If the file has no scenes, the index stays -1
  // and every node without a parent becomes a root.
  int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : (m.scenes.empty() ? -1 : 0);
  if (sceneIndex >= static_cast<int>(m.scenes.size())) Fail("no scene " + std::to_string(sceneIndex));
  if (sceneIndex >= 0) {
    for (int r : m.scenes[static_cast<size_t>(sceneIndex)].nodes) {
      if (r < 0 || static_cast<size_t>(r) >= m.nodes.size()) Fail("the scene names no node " + std::to_string(r));
      // A root listed twice is refused too, as its subtree would be instantiated twice.
      if (parentOf[static_cast<size_t>(r)] >= 0 || std::count(out.roots.begin(), out.roots.end(), r))
        Fail("scene root node " + std::to_string(r) + " is not a root");
      out.roots.push_back(r);
    }
  } else {
    for (size_t i = 0; i < parentOf.size(); ++i)
      if (parentOf[i] < 0) out.roots.push_back(static_cast<int>(i));
  }

  // What the instantiated nodes use: only those meshes are read and only
  // their materials' images decoded.
  std::vector<bool> meshUsed(m.meshes.size());
  {
    // Starts from the chosen scene's roots, so nodes that belong only to other scenes do not cause
    // their meshes to be read.
    std::vector<int> todo(out.roots.begin(), out.roots.end());
    while (!todo.empty()) {
      const auto& nd = out.nodes[static_cast<size_t>(todo.back())];
      todo.pop_back();
      if (nd.mesh >= 0) meshUsed[static_cast<size_t>(nd.mesh)] = true;
      todo.insert(todo.end(), nd.children.begin(), nd.children.end());
    }
  }
  // Accessors read for skins are limited to maxNodes elements. The skins come before the meshes
  // because ReadMesh passes `out` on to AssignBindPoses.
  gltf::ReadSkins(m, FloatReader(m, lim.maxNodes), lim.maxNodes, out);
  out.meshes.resize(m.meshes.size());
  out.meshMaterials.resize(m.meshes.size());
  MeshBudget budget{&lim};
  size_t skipped = 0;
  for (size_t i = 0; i < m.meshes.size(); ++i)
    if (meshUsed[i]) ReadMesh(m, i, lim, budget, out, &skipped);
  if (budget.droppedJointSets)
    out.warnings.push_back(std::to_string(budget.droppedJointSets) + " primitive" +
                           (budget.droppedJointSets == 1 ? " has" : "s have") +
                           " JOINTS_1/WEIGHTS_1, which are dropped (four joints per vertex, weights renormalised)");
  if (skipped)
    out.warnings.push_back(std::to_string(skipped) + " point or line primitive" + (skipped == 1 ? " is" : "s are") +
                           " not drawn");
  std::vector<bool> materialUsed(m.materials.size());
  // Meshes that were not read have an empty list here, so their materials do not count as used.
  // The indices need no check, as ReadMesh has refused those out of range.
  for (const auto& mats : out.meshMaterials)
    for (int mat : mats)
      if (mat >= 0) materialUsed[static_cast<size_t>(mat)] = true;

  // One empty slot per image, which must exist before ReadMaterials runs: it sizes its own table
  // by this and appends further variants behind the slots.
  out.textures.resize(m.images.size());
  // Encoded bytes are kept for the length of the parse. An image used with two samplers is fetched
  // once and decoded twice, and its file counts only once towards the total.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> encoded(m.images.size());
  std::vector<std::string> refusal(m.images.size());
  ReadMaterials(m, materialUsed, [&](size_t img, std::string* why) -> std::unique_ptr<Texture> {
    std::unique_ptr<Texture> t;
    // A stored refusal short-circuits both steps, so a broken image is neither fetched nor decoded
    // again and gives the same reason every time.
    if (refusal[img].empty() && !encoded[img]) encoded[img] = ImageBytes(m, img, st, &refusal[img]);
    if (refusal[img].empty()) t = DecodeModelImage(m, img, encoded[img], st, &refusal[img]);
    if (!t && refusal[img].empty()) refusal[img] = "not decoded";
    *why = refusal[img];
    return t;
  }, out);

  for (const tinygltf::Camera& c : m.cameras) {
    GltfModelData::CameraData cd;
    // The upper bound keeps the cast within float range; zero, negative and non-finite values take
    // the fallback.
    auto positive = [](double v, float fallback) {
      return std::isfinite(v) && v > 0 && v < 1e30 ? static_cast<float>(v) : fallback;
    };
    if (c.type == "orthographic") {
      cd.orthographic = true;
      cd.orthographicSize = positive(c.orthographic.ymag, 5);
      // Zero is a valid near plane for an orthographic camera, so `positive` is not used for it.
      cd.nearClip = std::isfinite(c.orthographic.znear) && c.orthographic.znear >= 0 ? static_cast<float>(c.orthographic.znear) : 0.3f;
      cd.farClip = positive(c.orthographic.zfar, 1000);
    } else {
      // The file gives radians: the fallback of 1.0472 times 57.29578 is 60 degrees. The clamp
      // keeps the angle where a perspective projection is defined.
      cd.fieldOfView = std::clamp(positive(c.perspective.yfov, 1.0472f) * 57.29578f, 1.0f, 179.0f);
      cd.nearClip = positive(c.perspective.znear, 0.3f);
      cd.farClip = positive(c.perspective.zfar, 1000);  // none: infinite, as far as ours go
    }
    // The near plane can lie beyond the fallback for the far one. A near plane of 2000 without a
    // far plane would give 1000, and becomes 2000 to 2000000 instead.
    if (cd.farClip <= cd.nearClip) cd.farClip = cd.nearClip * 1000;
    out.cameras.push_back(cd);
  }
  for (const tinygltf::Light& l : m.lights) {
    GltfModelData::LightData ld;
    // The numbers are cast to LightType in BuildGltfTemplate, so they must match that enum. Any
    // type other than directional or spot counts as a point light.
    ld.type = l.type == "directional" ? 0 : l.type == "spot" ? 2 : 1;
    if (l.color.size() == 3) {
      auto c = [](double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 1.0f; };
      ld.color = LinearToSrgb(Color{c(l.color[0]), c(l.color[1]), c(l.color[2]), 1});
    }
    ld.intensity = std::isfinite(l.intensity) && l.intensity >= 0 ? static_cast<float>(std::min(l.intensity, 1e6)) : 1;
    // No range, or a range of zero, keeps the default of LightData.
    if (std::isfinite(l.range) && l.range > 0) ld.range = static_cast<float>(std::min(l.range, 1e6));
    // The file stores half the cone in radians, the engine the full angle in degrees: 0.7854 * 2 *
    // 57.29578 is about 90. The cap of a quarter turn limits the full angle to 180.
    if (ld.type == 2 && std::isfinite(l.spot.outerConeAngle) && l.spot.outerConeAngle > 0)
      ld.spotAngle = static_cast<float>(std::min(l.spot.outerConeAngle, 1.5707963) * 2 * 57.29578);
    out.lights.push_back(ld);
  }
  ReadGltfAnimations(m, lim, out);
  return out;
}

namespace {

// `uri` (relative to the model's folder) inside the assets root, or a refusal.
bool ReadInsideRoot(const fs::path& root, const fs::path& folder, const std::string& uri, size_t cap,
                    std::vector<unsigned char>* out, std::string* why) {
  std::error_code ec;
  // A NUL character would end the name early for the system's file functions, so the path checked
  // would not be the path opened.
  if (uri.empty() || uri.find('\0') != std::string::npos) return *why = "empty file name", false;
  fs::path p(uri);
  if (p.is_absolute()) return *why = "absolute paths are refused", false;
  // Resolves symbolic links and ".." before the comparison, so it is the real location that is
  // judged. `root` must already be canonical in the same way.
  fs::path full = fs::weakly_canonical(folder / p, ec);
  if (ec) return *why = "cannot resolve the path", false;
  // From a model in models/, "../tex/a.png" resolves to tex/a.png below the root and is accepted;
  // "../../a.png" gives a relative path starting with ".." and is refused. The test goes by the
  // first two characters, so a name such as "..a" at the root is refused as well.
  auto rel = full.lexically_relative(root);
  if (rel.empty() || rel.native().rfind("..", 0) == 0 || rel.is_absolute())
    return *why = "the path leaves the assets folder", false;
  if (!fs::is_regular_file(full, ec)) return *why = "no such file", false;
  auto size = fs::file_size(full, ec);
  if (ec) return *why = "cannot read the file", false;
  // Compared before the buffer is sized, so a large file costs no memory.
  if (size > cap) return *why = "file is larger than " + std::to_string(cap) + " bytes", false;
  std::ifstream in(full, std::ios::binary);
  out->resize(static_cast<size_t>(size));
  if (size && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size)))
    return *why = "cannot read the file", false;
  return true;
}

}  // namespace

// Gives GltfAnimationRead.cpp access to AccessorFloats, which is local to this translation unit.
std::vector<float> GltfAccessorFloats(const tinygltf::Model& m, int accessor, const std::string& what, size_t maxCount,
                                      int* components) {
  return AccessorFloats(m, accessor, what, maxCount, components);
}

namespace {
std::vector<GltfTemplateHook>& Hooks() {
  // A static inside the function is created on first use, so a hook can be added during static
  // initialisation in another source file, whatever the order of initialisation.
  static std::vector<GltfTemplateHook> hooks;
  return hooks;
}
}  // namespace

void AddGltfTemplateHook(GltfTemplateHook hook) { Hooks().push_back(hook); }

// Loads the model at `path` into the scene `into`. Reading and parsing come first and may throw;
// the database and the scene are changed only after ParseGltf has succeeded.
void BuildGltfTemplate(AssetDatabase& db, const std::string& path, Scene& into, const GltfLimits& lim) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(db.root()), ec);
  if (ec) Fail("the assets folder cannot be resolved");
  fs::path modelPath = fs::weakly_canonical(fs::path(db.fullPath(path)), ec);
  std::vector<unsigned char> bytes;
  std::string why;
  // The model file passes the same check as the files it refers to: its resolved path is made
  // relative to the root and refused if it leads outside.
  if (ec || !ReadInsideRoot(root, root, modelPath.lexically_relative(root).string(), lim.maxFileBytes, &bytes, &why))
    Fail(why.empty() ? "cannot resolve the path" : why);
  const fs::path folder = modelPath.parent_path();
  // Names inside the model are relative to its own folder, while the limit remains the assets
  // root. The lambda refers to locals of this function and is used only during ParseGltf.
  GltfFileReader reader = [&](const std::string& uri, std::vector<unsigned char>* out, std::string* w) {
    return ReadInsideRoot(root, folder, uri, lim.maxFileBytes, out, w);
  };
  GltfModelData data = ParseGltf(bytes.data(), bytes.size(), reader, lim);
  for (const std::string& w : data.warnings) Log::Warning("model '" + path + "': " + w);

  // Parallel to data.textures, with null where no image was decoded, so slot indices can be used
  // directly. Textures are registered before the materials, which store pointers to them.
  std::vector<Texture*> textures;
  for (size_t i = 0; i < data.textures.size(); ++i)
    textures.push_back(data.textures[i] ? db.Add(std::move(data.textures[i]), path + "#texture" + std::to_string(i)) : nullptr);
  std::vector<Material*> materials;
  for (size_t i = 0; i < data.materials.size(); ++i) {
    const auto& md = data.materials[i];
    auto mat = std::make_unique<Material>(md.unlit ? "Unlit/Texture" : "Standard");
    mat->setName(md.name.empty() ? "material" + std::to_string(i) : md.name);
    // The engine stores colours sRGB-encoded; glTF factors are linear.
    mat->setColor(LinearToSrgb(md.baseColor));
    // Sets a map together with its transform, uv set and rotation. Properties equal to their
    // defaults are left out, and a slot without a texture sets nothing at all.
    auto map = [&](const char* name, const GltfModelData::TextureSlot& ts) {
      if (ts.texture < 0) return;
      mat->SetTexture(name, textures[static_cast<size_t>(ts.texture)]);
      const std::string n = name;
      if (ts.scale[0] != 1 || ts.scale[1] != 1 || ts.offset[0] != 0 || ts.offset[1] != 0)
        mat->SetVector(n + "_ST", {ts.scale[0], ts.scale[1], ts.offset[0], ts.offset[1]});
      if (ts.rotation != 0) mat->SetFloat(n + "_Rotation", ts.rotation);
      if (ts.uv != 0) mat->SetInt(n + "_UV", ts.uv);
    };
    map("_MainTex", md.baseColorTexture);
    mat->SetInt("_AlphaMode", md.alphaMode);
    // The threshold matters only for cut-out materials and is not set on others.
    if (md.alphaMode == 1) mat->SetFloat("_Cutoff", md.alphaCutoff);
    mat->SetInt("_Cull", md.doubleSided ? 0 : 2);
    if (!md.unlit) {
      mat->SetFloat("_Metallic", md.metallic);
      mat->SetFloat("_Roughness", md.roughness);
      mat->SetColor("_EmissionColor", LinearToSrgb(md.emissive));
      if (md.emissiveStrength != 1) mat->SetFloat("_EmissionStrength", md.emissiveStrength);
      map("_MetallicRoughnessMap", md.metallicRoughnessTexture);
      map("_BumpMap", md.normalTexture);
      if (md.normalTexture.texture >= 0) mat->SetFloat("_BumpScale", md.normalScale);
      map("_OcclusionMap", md.occlusionTexture);
      if (md.occlusionTexture.texture >= 0) mat->SetFloat("_OcclusionStrength", md.occlusionStrength);
      map("_EmissionMap", md.emissiveTexture);
    }
    // Only blended materials get a queue of their own; the others keep the default.
    if (md.alphaMode == 2) mat->renderQueue = 3000;
    materials.push_back(db.Add(std::move(mat), path + "#material" + std::to_string(i)));
  }
  std::vector<Mesh*> meshes;
  for (size_t i = 0; i < data.meshes.size(); ++i)
    meshes.push_back(data.meshes[i] ? db.Add(std::move(data.meshes[i]), path + "#mesh" + std::to_string(i)) : nullptr);

  auto* top = new SceneObject(fs::path(path).stem().string());
  into.adopt(top);
  into.addRoot(top);
  // Iterative, so that a deep file cannot exhaust the stack.
  std::vector<std::pair<int, Transform*>> todo;
  // Indexed by node number, null for nodes outside the chosen scene. BindSkins and the hooks use
  // it to get from node indices to objects.
  std::vector<SceneObject*> nodeObjects(data.nodes.size(), nullptr);
  // Pushed in reverse because the stack takes the last entry first: roots 3 and 5 are pushed as 5,
  // 3 and created as 3, 5. Children are pushed the same way below, so siblings keep the file's
  // order.
  for (auto it = data.roots.rbegin(); it != data.roots.rend(); ++it) todo.push_back({*it, &top->transform()});
  while (!todo.empty()) {
    auto [ni, parent] = todo.back();
    todo.pop_back();
    const auto& nd = data.nodes[static_cast<size_t>(ni)];
    auto* so = new SceneObject(nd.name);
    into.adopt(so);
    nodeObjects[static_cast<size_t>(ni)] = so;
    // The parent is set first, as the position, rotation and scale that follow are relative to it.
    so->transform().SetParent(parent, false);
    so->transform().setLocalPosition(nd.position);
    so->transform().setLocalRotation(nd.rotation);
    so->transform().setLocalScale(nd.scale);
    Mesh* mesh = nd.mesh >= 0 ? meshes[static_cast<size_t>(nd.mesh)] : nullptr;
    if (mesh && !mesh->subMeshes.empty()) {  // none: points or lines only
      so->AddComponent<MeshFilter>()->setMesh(mesh);
      MeshRenderer* r = nd.skin >= 0 ? so->AddComponent<SkinnedMeshRenderer>() : so->AddComponent<MeshRenderer>();
      // Weights on the node replace the defaults of its mesh as a whole; they are not merged.
      r->blendShapeWeights = nd.weights.empty() ? data.meshWeights[static_cast<size_t>(nd.mesh)] : nd.weights;
      std::vector<Material*> ms;
      // One entry per submesh in the same order, null where the primitive names no material.
      // Leaving an entry out would shift the later materials to the wrong submeshes.
      for (int m : data.meshMaterials[static_cast<size_t>(nd.mesh)])
        ms.push_back(m >= 0 ? materials[static_cast<size_t>(m)] : nullptr);
      r->setSharedMaterials(ms);
    }
    // Disabled: an imported camera must not take over the view, nor a light
    // change a scene's look, until an override says so.
    if (nd.camera >= 0) {
      const auto& cd = data.cameras[static_cast<size_t>(nd.camera)];
      auto* cam = so->AddComponent<Camera>();
      cam->orthographic = cd.orthographic;
      cam->fieldOfView = cd.fieldOfView;
      cam->orthographicSize = cd.orthographicSize;
      cam->nearClipPlane = cd.nearClip;
      cam->farClipPlane = cd.farClip;
      cam->setEnabled(false);
    }
    if (nd.light >= 0) {
      const auto& ld = data.lights[static_cast<size_t>(nd.light)];
      auto* light = so->AddComponent<Light>();
      light->lightType = static_cast<LightType>(ld.type);
      light->color = ld.color;
      light->intensity = ld.intensity;
      light->range = ld.range;
      light->spotAngle = ld.spotAngle;
      light->setEnabled(false);
    }
    for (auto it = nd.children.rbegin(); it != nd.children.rend(); ++it) todo.push_back({*it, &so->transform()});
  }
  // Runs after the whole tree exists, because a joint may be a node created later than the mesh it
  // moves. Hooks run last, in the order they were added, and see the finished objects.
  gltf::BindSkins(data, nodeObjects);
  for (GltfTemplateHook hook : Hooks()) hook(db, path, data, nodeObjects, *top);
}

namespace {
// Initialising this constant registers the builder for both file endings before main uses the
// database. The value itself is not needed, hence maybe_unused; the builder runs with the default
// limits.
[[maybe_unused]] const bool kTemplates = [] {
  for (const char* ext : {".gltf", ".glb"})
    AssetDatabase::RegisterTemplateBuilder(ext, [](AssetDatabase& db, const std::string& path, Scene& into) {
      BuildGltfTemplate(db, path, into);
    });
  return true;
}();
}  // namespace

}  // namespace eng
