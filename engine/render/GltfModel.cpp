#include "engine/render/GltfModel.hpp"

// tinygltf reads no file and decodes no image by itself: both go through the
// callbacks below, which apply the caps and the assets-root rule.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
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
#include <optional>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/ImageDecode.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;

namespace eng {

GltfModelData::GltfModelData() = default;
GltfModelData::~GltfModelData() = default;
GltfModelData::GltfModelData(GltfModelData&&) noexcept = default;
GltfModelData& GltfModelData::operator=(GltfModelData&&) noexcept = default;

namespace {

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

struct ReadState {
  const GltfFileReader* read;
  const GltfLimits* limits;
  size_t total = 0;
  std::string error;  // the first refusal, which tinygltf's own message would hide
};

bool FileExistsCb(const std::string&, void*) { return true; }  // the read decides
std::string ExpandCb(const std::string& p, void*) { return p; }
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
  out->clear();
  std::string msg = "'" + path + "': " + why;
  if (st->error.empty()) st->error = msg;
  if (err) *err += msg;
  return false;
}
bool WriteCb(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not supported";
  return false;
}

// PNG only (signature checked), within this model's side and pixel caps by
// its header; the pixels are decoded later by the textures' own decoder, with
// its caps and budget. Kept as the file's bytes until then.
bool KeepPng(tinygltf::Image* image, int index, std::string* err, const unsigned char* bytes, size_t size,
             ReadState* st) {
  auto fail = [&](const std::string& why) {
    std::string msg = "image " + std::to_string(index) + ": " + why;
    if (st->error.empty()) st->error = msg;
    if (err) *err += msg;
    return false;
  };
  std::string_view view(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
  if (!HasPngSignature(view)) return fail("only PNG images are read");
  if (size > st->limits->maxFileBytes) return fail("the image is too large");
  // IHDR: width and height, big-endian, at bytes 16 and 20.
  if (size < 24) return fail("not a readable PNG");
  auto be32 = [&](size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
  };
  uint64_t w = be32(16), h = be32(20);
  const GltfLimits& lim = *st->limits;
  if (w == 0 || h == 0 || w > uint64_t(lim.maxImageSide) || h > uint64_t(lim.maxImageSide) || w * h > lim.maxImagePixels)
    return fail(std::to_string(w) + " x " + std::to_string(h) + " is beyond the texture size limit");
  image->as_is = true;
  image->image.assign(bytes, bytes + size);
  return true;
}

// Images in a buffer view are taken after loading, once the view is checked
// against its buffer: tinygltf hands them over unchecked. The others come from
// a file or a data URI, in memory tinygltf owns.
bool ImageCb(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
             const unsigned char* bytes, int size, void* user) {
  if (image->bufferView >= 0) return true;
  return KeepPng(image, index, err, bytes, size > 0 ? static_cast<size_t>(size) : 0, static_cast<ReadState*>(user));
}

// The bytes of element i of an accessor, checked against its buffer.
struct View {
  const unsigned char* base = nullptr;
  size_t stride = 0, count = 0, elem = 0;
  int components = 0, componentType = 0;
  bool normalized = false;
  const unsigned char* at(size_t i) const { return base + i * stride; }
};

int ComponentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;
  }
}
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

View AccessorView(const tinygltf::Model& m, int index, const std::string& what, size_t maxCount) {
  if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) Fail(what + ": no accessor " + std::to_string(index));
  const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
  if (a.sparse.isSparse) Fail(what + ": sparse accessors are not supported");
  View v;
  v.components = ComponentsOf(a.type);
  v.componentType = a.componentType;
  v.normalized = a.normalized;
  size_t cs = SizeOf(a.componentType);
  if (v.components == 0 || cs == 0) Fail(what + ": unsupported accessor type");
  v.elem = cs * static_cast<size_t>(v.components);
  v.count = a.count;
  if (v.count > maxCount) Fail(what + ": " + std::to_string(v.count) + " elements is beyond the limit");
  if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size())
    Fail(what + ": the accessor has no buffer view");
  const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(a.bufferView)];
  if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) Fail(what + ": no buffer");
  const auto& data = m.buffers[static_cast<size_t>(bv.buffer)].data;
  v.stride = bv.byteStride ? bv.byteStride : v.elem;
  if (v.stride < v.elem) Fail(what + ": the byte stride is smaller than an element");
  // Everything in 64 bits: offsets and counts come from the file.
  uint64_t viewEnd = uint64_t(bv.byteOffset) + uint64_t(bv.byteLength);
  if (viewEnd > data.size()) Fail(what + ": the buffer view runs past its buffer");
  uint64_t start = uint64_t(bv.byteOffset) + uint64_t(a.byteOffset);
  if (v.count > 0) {
    uint64_t last = start + uint64_t(v.stride) * (uint64_t(v.count) - 1) + v.elem;
    if (start > viewEnd || last > viewEnd) Fail(what + ": the accessor runs past its buffer view");
  }
  v.base = data.data() + start;
  return v;
}

float Component(const View& v, size_t i, int c) {
  const unsigned char* p = v.at(i) + static_cast<size_t>(c) * SizeOf(v.componentType);
  switch (v.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
      float f;
      std::memcpy(&f, p, 4);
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
      return v.normalized ? std::max(s / 127.0f, -1.0f) : s;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t s;
      std::memcpy(&s, p, 2);
      return v.normalized ? std::max(s / 32767.0f, -1.0f) : s;
    }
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
    default: {
      uint32_t u;
      std::memcpy(&u, p, 4);
      return u;
    }
  }
}

void ReadMesh(const tinygltf::Model& m, size_t mi, const GltfLimits& lim, GltfModelData& out) {
  const tinygltf::Mesh& gm = m.meshes[mi];
  auto mesh = std::make_unique<Mesh>();
  mesh->setName(gm.name.empty() ? "mesh" + std::to_string(mi) : gm.name);
  std::vector<int> mats;
  bool allNormals = true, anyUV = false, anyColor = false, allTangents = true;
  for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
    const tinygltf::Primitive& p = gm.primitives[pi];
    std::string what = "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) Fail(what + ": only triangle lists are read");
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) Fail(what + ": no POSITION");
    View vp = AccessorView(m, pos->second, what + " POSITION", lim.maxVertices);
    if (vp.components != 3 || vp.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Fail(what + ": POSITION is not float VEC3");
    const size_t base = mesh->vertices.size();
    if (base + vp.count > lim.maxVertices) Fail(what + ": too many vertices");
    for (size_t i = 0; i < vp.count; ++i)
      mesh->vertices.push_back({Component(vp, i, 0), Component(vp, i, 1), -Component(vp, i, 2)});
    auto stream = [&](const char* name, int minC, int maxC) -> std::optional<View> {
      auto it = p.attributes.find(name);
      if (it == p.attributes.end()) return std::nullopt;
      View v = AccessorView(m, it->second, what + " " + name, lim.maxVertices);
      if (v.count != vp.count) Fail(what + ": " + name + " and POSITION differ in count");
      if (v.components < minC || v.components > maxC) Fail(what + ": " + name + " has the wrong type");
      return v;
    };
    mesh->normals.resize(base);
    if (auto n = stream("NORMAL", 3, 3)) {
      for (size_t i = 0; i < vp.count; ++i)
        mesh->normals.push_back({Component(*n, i, 0), Component(*n, i, 1), -Component(*n, i, 2)});
    } else {
      allNormals = false;
      mesh->normals.resize(base + vp.count);
    }
    mesh->uv.resize(base);
    if (auto t = stream("TEXCOORD_0", 2, 2)) {
      anyUV = true;
      for (size_t i = 0; i < vp.count; ++i) mesh->uv.push_back({Component(*t, i, 0), 1 - Component(*t, i, 1)});
    } else {
      mesh->uv.resize(base + vp.count);
    }
    mesh->colors.resize(base, Color::white());
    if (auto c = stream("COLOR_0", 3, 4)) {
      anyColor = true;
      for (size_t i = 0; i < vp.count; ++i)
        mesh->colors.push_back({Component(*c, i, 0), Component(*c, i, 1), Component(*c, i, 2),
                                c->components == 4 ? Component(*c, i, 3) : 1.0f});
    } else {
      mesh->colors.resize(base + vp.count, Color::white());
    }
    mesh->tangents.resize(base);
    if (auto t = stream("TANGENT", 4, 4)) {
      for (size_t i = 0; i < vp.count; ++i)
        mesh->tangents.push_back({Component(*t, i, 0), Component(*t, i, 1), -Component(*t, i, 2), -Component(*t, i, 3)});
    } else {
      allTangents = false;
      mesh->tangents.resize(base + vp.count);
    }
    SubMesh sm;
    sm.indexStart = static_cast<uint32_t>(mesh->indices.size());
    std::vector<uint32_t> idx;
    if (p.indices >= 0) {
      View vi = AccessorView(m, p.indices, what + " indices", lim.maxIndices);
      if (vi.components != 1 || vi.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
          vi.componentType == TINYGLTF_COMPONENT_TYPE_BYTE || vi.componentType == TINYGLTF_COMPONENT_TYPE_SHORT)
        Fail(what + ": indices are not unsigned integers");
      idx.reserve(vi.count);
      for (size_t i = 0; i < vi.count; ++i) idx.push_back(Index(vi, i));
    } else {
      for (size_t i = 0; i < vp.count; ++i) idx.push_back(static_cast<uint32_t>(i));
    }
    if (idx.size() % 3 != 0) Fail(what + ": the index count is not a multiple of 3");
    if (mesh->indices.size() + idx.size() > lim.maxIndices) Fail(what + ": too many indices");
    for (size_t i = 0; i < idx.size(); i += 3) {
      for (size_t k = 0; k < 3; ++k)
        if (idx[i + k] >= vp.count) Fail(what + ": index " + std::to_string(idx[i + k]) + " is out of range");
      // Mirroring z turns the winding; ours is clockwise seen from the front.
      for (size_t k : {size_t{0}, size_t{2}, size_t{1}}) mesh->indices.push_back(static_cast<uint32_t>(base) + idx[i + k]);
    }
    sm.indexCount = static_cast<uint32_t>(idx.size());
    mesh->subMeshes.push_back(sm);
    if (p.material >= static_cast<int>(m.materials.size())) Fail(what + ": no material " + std::to_string(p.material));
    mats.push_back(p.material);
  }
  if (!allNormals) mesh->RecalculateNormals();
  if (!anyUV) mesh->uv.clear();
  if (!anyColor) mesh->colors.clear();
  if (!allTangents) mesh->tangents.clear();
  if (std::string why = mesh->Validate(); !why.empty()) Fail("mesh " + std::to_string(mi) + ": " + why);
  mesh->Apply();
  out.meshes.push_back(std::move(mesh));
  out.meshMaterials.push_back(std::move(mats));
}

// Wrap and filter of a glTF sampler (-1: none, the defaults: repeat, trilinear).
struct SamplerKey {
  TextureWrapMode u = TextureWrapMode::Repeat, v = TextureWrapMode::Repeat;
  FilterMode filter = FilterMode::Trilinear;
  bool sRGB = false;
  bool operator==(const SamplerKey&) const = default;
};

TextureWrapMode WrapOf(int gl) {
  switch (gl) {
    case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return TextureWrapMode::Clamp;
    case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return TextureWrapMode::Mirror;
    default: return TextureWrapMode::Repeat;
  }
}

SamplerKey SamplerOf(const tinygltf::Model& m, int sampler, bool srgb) {
  SamplerKey k;
  k.sRGB = srgb;
  if (sampler < 0 || static_cast<size_t>(sampler) >= m.samplers.size()) return k;
  const tinygltf::Sampler& s = m.samplers[static_cast<size_t>(sampler)];
  k.u = WrapOf(s.wrapS);
  k.v = WrapOf(s.wrapT);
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
void ReadMaterials(const tinygltf::Model& m, GltfModelData& out) {
  std::vector<std::vector<std::pair<SamplerKey, int>>> variants(out.textures.size());
  auto slot = [&](const std::string& what, int index, int texCoord, const tinygltf::ExtensionMap& ext, bool srgb) {
    GltfModelData::TextureSlot ts;
    if (index < 0) return ts;
    if (static_cast<size_t>(index) >= m.textures.size()) Fail(what + ": no texture " + std::to_string(index));
    const tinygltf::Texture& tex = m.textures[static_cast<size_t>(index)];
    const int src = tex.source;
    if (src < 0 || static_cast<size_t>(src) >= variants.size()) Fail("texture " + std::to_string(index) + ": no image");
    const SamplerKey key = SamplerOf(m, tex.sampler, srgb);
    auto& vs = variants[static_cast<size_t>(src)];
    for (auto& [k, t] : vs)
      if (k == key) ts.texture = t;
    if (ts.texture < 0) {
      Texture* base = out.textures[static_cast<size_t>(src)].get();
      Texture* t = base;
      ts.texture = src;
      if (!vs.empty()) {
        auto copy = std::make_unique<Texture>();
        copy->SetPixels(base->width(), base->height(), base->pixels());
        copy->setName(base->name());
        t = copy.get();
        ts.texture = static_cast<int>(out.textures.size());
        out.textures.push_back(std::move(copy));
      }
      t->wrapModeU = key.u, t->wrapModeV = key.v, t->filterMode = key.filter, t->sRGB = key.sRGB;
      vs.push_back({key, ts.texture});
    }
    ts.uv = std::clamp(texCoord, 0, 1);
    if (auto it = ext.find("KHR_texture_transform"); it != ext.end() && it->second.IsObject()) {
      const tinygltf::Value& x = it->second;
      auto pair = [&](const char* name, float* into) {
        if (!x.Has(name) || x.Get(name).ArrayLen() != 2) return;
        for (int k = 0; k < 2; ++k)
          if (x.Get(name).Get(k).IsNumber()) into[k] = Finite(x.Get(name).Get(k).GetNumberAsDouble(), into[k]);
      };
      pair("offset", ts.offset);
      pair("scale", ts.scale);
      if (x.Has("rotation") && x.Get("rotation").IsNumber()) ts.rotation = Finite(x.Get("rotation").GetNumberAsDouble(), 0);
      if (x.Has("texCoord") && x.Get("texCoord").IsInt()) ts.uv = std::clamp(x.Get("texCoord").GetNumberAsInt(), 0, 1);
    }
    return ts;
  };
  auto unit = [](double v, float fallback) { return std::clamp(Finite(v, fallback), 0.0f, 1.0f); };
  for (const tinygltf::Material& gm : m.materials) {
    GltfModelData::MaterialData md;
    md.name = gm.name;
    const std::string what = "material '" + gm.name + "'";
    const auto& pbr = gm.pbrMetallicRoughness;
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
    md.alphaMode = gm.alphaMode == "BLEND" ? 2 : gm.alphaMode == "MASK" ? 1 : 0;
    md.doubleSided = gm.doubleSided;
    md.unlit = gm.extensions.count("KHR_materials_unlit") > 0;
    if (auto it = gm.extensions.find("KHR_materials_emissive_strength");
        it != gm.extensions.end() && it->second.IsObject() && it->second.Has("emissiveStrength") &&
        it->second.Get("emissiveStrength").IsNumber())
      md.emissiveStrength = std::max(0.0f, Finite(it->second.Get("emissiveStrength").GetNumberAsDouble(), 1));
    md.baseColorTexture = slot(what, pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord,
                               pbr.baseColorTexture.extensions, true);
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
    out.materials.push_back(md);
  }
}

void ReadNodeTransform(const tinygltf::Node& n, GltfModelData::NodeData& d) {
  if (n.matrix.size() == 16) {
    // Column-major; mirrored in z on both sides.
    float c[16];
    const float s[4] = {1, 1, -1, 1};
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) {
        double v = n.matrix[static_cast<size_t>(col * 4 + row)];
        c[col * 4 + row] = std::isfinite(v) ? static_cast<float>(v) * s[row] * s[col] : 0.0f;
      }
    d.position = {c[12], c[13], c[14]};
    Vector3 x{c[0], c[1], c[2]}, y{c[4], c[5], c[6]}, z{c[8], c[9], c[10]};
    d.scale = {x.magnitude(), y.magnitude(), z.magnitude()};
    if (d.scale.y > 0 && d.scale.z > 0) d.rotation = Quaternion::LookRotation(z * (1 / d.scale.z), y * (1 / d.scale.y));
    return;
  }
  auto f = [](double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; };
  if (n.translation.size() == 3) d.position = {f(n.translation[0]), f(n.translation[1]), -f(n.translation[2])};
  if (n.rotation.size() == 4) {
    Quaternion q{-f(n.rotation[0]), -f(n.rotation[1]), f(n.rotation[2]), f(n.rotation[3])};
    float len = std::sqrt(Quaternion::Dot(q, q));
    d.rotation = len > 1e-6f ? Quaternion{q.x / len, q.y / len, q.z / len, q.w / len} : Quaternion::identity();
  }
  if (n.scale.size() == 3) d.scale = {f(n.scale[0]), f(n.scale[1]), f(n.scale[2])};
}

}  // namespace

GltfModelData ParseGltf(const unsigned char* bytes, size_t size, const GltfFileReader& read, const GltfLimits& lim) {
  if (!bytes || size == 0) Fail("the model is empty");
  if (size > lim.maxFileBytes) Fail("the model is larger than " + std::to_string(lim.maxFileBytes) + " bytes");
  ReadState st{&read, &lim, 0, {}};
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({&FileExistsCb, &ExpandCb, &ReadCb, &WriteCb, &st});
  loader.SetImageLoader(&ImageCb, &st);
  tinygltf::Model m;
  std::string err, warn;
  bool ok;
  if (size >= 4 && std::memcmp(bytes, "glTF", 4) == 0) {
    if (size > 0xffffffffu) Fail("the model is too large");
    ok = loader.LoadBinaryFromMemory(&m, &err, &warn, bytes, static_cast<unsigned>(size), "");
  } else {
    ok = loader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char*>(bytes),
                                    static_cast<unsigned>(std::min<size_t>(size, 0xffffffffu)), "");
  }
  if (!st.error.empty()) Fail(st.error);
  if (!ok) Fail(err.empty() ? "not a glTF 2.0 model" : err);
  if (m.nodes.size() > lim.maxNodes) Fail(std::to_string(m.nodes.size()) + " nodes is beyond the limit");
  for (size_t i = 0; i < m.images.size(); ++i) {
    tinygltf::Image& img = m.images[i];
    if (img.bufferView < 0) continue;
    std::string what = "image " + std::to_string(i);
    if (static_cast<size_t>(img.bufferView) >= m.bufferViews.size()) Fail(what + ": no buffer view");
    const tinygltf::BufferView& bv = m.bufferViews[static_cast<size_t>(img.bufferView)];
    if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= m.buffers.size()) Fail(what + ": no buffer");
    const auto& data = m.buffers[static_cast<size_t>(bv.buffer)].data;
    if (uint64_t(bv.byteOffset) + uint64_t(bv.byteLength) > data.size()) Fail(what + ": the buffer view runs past its buffer");
    std::string e;
    if (!KeepPng(&img, static_cast<int>(i), &e, data.data() + bv.byteOffset, bv.byteLength, &st)) Fail(st.error);
  }

  GltfModelData out;
  for (size_t i = 0; i < m.images.size(); ++i) {
    const tinygltf::Image& img = m.images[i];
    if (img.image.empty()) Fail("image " + std::to_string(i) + " has no data");
    std::unique_ptr<Texture> t =
        Texture::FromPng(std::string_view(reinterpret_cast<const char*>(img.image.data()), img.image.size()),
                         img.name.empty() ? "image" + std::to_string(i) : img.name);
    t->wrapModeU = t->wrapModeV = TextureWrapMode::Repeat;
    t->setName(img.name);
    out.textures.push_back(std::move(t));
  }
  ReadMaterials(m, out);
  for (size_t i = 0; i < m.meshes.size(); ++i) ReadMesh(m, i, lim, out);

  // Nodes: a forest; a node reached twice or a cycle is refused.
  std::vector<int> parentOf(m.nodes.size(), -1);
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& n = m.nodes[i];
    GltfModelData::NodeData d;
    d.name = n.name.empty() ? "Node " + std::to_string(i) : n.name;  // a scene file's overrides address it so
    ReadNodeTransform(n, d);
    if (n.mesh >= 0) {
      if (static_cast<size_t>(n.mesh) >= out.meshes.size()) Fail("node " + std::to_string(i) + ": no mesh " + std::to_string(n.mesh));
      d.mesh = n.mesh;
    }
    for (int c : n.children) {
      if (c < 0 || static_cast<size_t>(c) >= m.nodes.size() || static_cast<size_t>(c) == i)
        Fail("node " + std::to_string(i) + ": no child node " + std::to_string(c));
      if (parentOf[static_cast<size_t>(c)] >= 0) Fail("node " + std::to_string(c) + " has two parents");
      parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
      d.children.push_back(c);
    }
    out.nodes.push_back(std::move(d));
  }
  // With one parent each, nodes on a cycle are exactly those no root reaches.
  size_t reached = 0;
  std::vector<int> stack;
  for (size_t i = 0; i < parentOf.size(); ++i)
    if (parentOf[i] < 0) stack.push_back(static_cast<int>(i));
  while (!stack.empty()) {
    int at = stack.back();
    stack.pop_back();
    ++reached;
    for (int c : out.nodes[static_cast<size_t>(at)].children) stack.push_back(c);
  }
  if (reached != parentOf.size()) Fail("the nodes form a cycle");
  int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : (m.scenes.empty() ? -1 : 0);
  if (sceneIndex >= static_cast<int>(m.scenes.size())) Fail("no scene " + std::to_string(sceneIndex));
  if (sceneIndex >= 0) {
    for (int r : m.scenes[static_cast<size_t>(sceneIndex)].nodes) {
      if (r < 0 || static_cast<size_t>(r) >= m.nodes.size()) Fail("the scene names no node " + std::to_string(r));
      if (parentOf[static_cast<size_t>(r)] >= 0 || std::count(out.roots.begin(), out.roots.end(), r))
        Fail("scene root node " + std::to_string(r) + " is not a root");
      out.roots.push_back(r);
    }
  } else {
    for (size_t i = 0; i < parentOf.size(); ++i)
      if (parentOf[i] < 0) out.roots.push_back(static_cast<int>(i));
  }
  return out;
}

namespace {

// `uri` (relative to the model's folder) inside the assets root, or a refusal.
bool ReadInsideRoot(const fs::path& root, const fs::path& folder, const std::string& uri, size_t cap,
                    std::vector<unsigned char>* out, std::string* why) {
  std::error_code ec;
  if (uri.empty() || uri.find('\0') != std::string::npos) return *why = "empty file name", false;
  fs::path p(uri);
  if (p.is_absolute()) return *why = "absolute paths are refused", false;
  fs::path full = fs::weakly_canonical(folder / p, ec);
  if (ec) return *why = "cannot resolve the path", false;
  auto rel = full.lexically_relative(root);
  if (rel.empty() || rel.native().rfind("..", 0) == 0 || rel.is_absolute())
    return *why = "the path leaves the assets folder", false;
  if (!fs::is_regular_file(full, ec)) return *why = "no such file", false;
  auto size = fs::file_size(full, ec);
  if (ec) return *why = "cannot read the file", false;
  if (size > cap) return *why = "file is larger than " + std::to_string(cap) + " bytes", false;
  std::ifstream in(full, std::ios::binary);
  out->resize(static_cast<size_t>(size));
  if (size && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size)))
    return *why = "cannot read the file", false;
  return true;
}

}  // namespace

void BuildGltfTemplate(AssetDatabase& db, const std::string& path, Scene& into, const GltfLimits& lim) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::path(db.root()), ec);
  if (ec) Fail("the assets folder cannot be resolved");
  fs::path modelPath = fs::weakly_canonical(fs::path(db.fullPath(path)), ec);
  std::vector<unsigned char> bytes;
  std::string why;
  if (ec || !ReadInsideRoot(root, root, modelPath.lexically_relative(root).string(), lim.maxFileBytes, &bytes, &why))
    Fail(why.empty() ? "cannot resolve the path" : why);
  const fs::path folder = modelPath.parent_path();
  GltfFileReader reader = [&](const std::string& uri, std::vector<unsigned char>* out, std::string* w) {
    return ReadInsideRoot(root, folder, uri, lim.maxFileBytes, out, w);
  };
  GltfModelData data = ParseGltf(bytes.data(), bytes.size(), reader, lim);

  std::vector<Texture*> textures;
  for (size_t i = 0; i < data.textures.size(); ++i)
    textures.push_back(db.Add(std::move(data.textures[i]), path + "#texture" + std::to_string(i)));
  std::vector<Material*> materials;
  for (size_t i = 0; i < data.materials.size(); ++i) {
    const auto& md = data.materials[i];
    auto mat = std::make_unique<Material>(md.unlit ? "Unlit/Texture" : "Standard");
    mat->setName(md.name.empty() ? "material" + std::to_string(i) : md.name);
    // The engine stores colours sRGB-encoded; glTF factors are linear.
    mat->setColor(LinearToSrgb(md.baseColor));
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
    if (md.alphaMode == 2) mat->renderQueue = 3000;
    materials.push_back(db.Add(std::move(mat), path + "#material" + std::to_string(i)));
  }
  std::vector<Mesh*> meshes;
  for (size_t i = 0; i < data.meshes.size(); ++i)
    meshes.push_back(db.Add(std::move(data.meshes[i]), path + "#mesh" + std::to_string(i)));

  auto* top = new SceneObject(fs::path(path).stem().string());
  into.adopt(top);
  into.addRoot(top);
  // Iterative, so that a deep file cannot exhaust the stack.
  std::vector<std::pair<int, Transform*>> todo;
  for (auto it = data.roots.rbegin(); it != data.roots.rend(); ++it) todo.push_back({*it, &top->transform()});
  while (!todo.empty()) {
    auto [ni, parent] = todo.back();
    todo.pop_back();
    const auto& nd = data.nodes[static_cast<size_t>(ni)];
    auto* so = new SceneObject(nd.name);
    into.adopt(so);
    so->transform().SetParent(parent, false);
    so->transform().setLocalPosition(nd.position);
    so->transform().setLocalRotation(nd.rotation);
    so->transform().setLocalScale(nd.scale);
    if (nd.mesh >= 0) {
      so->AddComponent<MeshFilter>()->setMesh(meshes[static_cast<size_t>(nd.mesh)]);
      auto* r = so->AddComponent<MeshRenderer>();
      std::vector<Material*> ms;
      for (int m : data.meshMaterials[static_cast<size_t>(nd.mesh)])
        ms.push_back(m >= 0 ? materials[static_cast<size_t>(m)] : nullptr);
      r->setSharedMaterials(ms);
    }
    for (auto it = nd.children.rbegin(); it != nd.children.rend(); ++it) todo.push_back({*it, &so->transform()});
  }
}

namespace {
[[maybe_unused]] const bool kTemplates = [] {
  for (const char* ext : {".gltf", ".glb"})
    AssetDatabase::RegisterTemplateBuilder(ext, [](AssetDatabase& db, const std::string& path, Scene& into) {
      BuildGltfTemplate(db, path, into);
    });
  return true;
}();
}  // namespace

}  // namespace eng
