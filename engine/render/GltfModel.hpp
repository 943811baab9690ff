#pragma once
// glTF 2.0 models (.gltf text with external or embedded buffers, .glb binary)
// read with tinygltf into an object template: one object per node (name,
// transform, children), a MeshFilter + MeshRenderer on nodes with a mesh
// (each primitive a sub-mesh with its material), metallic-roughness materials
// ("Standard", or "Unlit/Texture" for unlit ones) with their maps, samplers
// and texture transforms.
//
// Model files are untrusted: sizes are capped, images must be PNG within the
// texture caps, and every URI is resolved inside the assets root (anything
// outside, or a symbolic link out of it, is refused). Positions, normals and
// rotations turn from glTF's right-handed axes into ours by mirroring z; UVs
// turn from top-left to bottom-left origin.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/ImageDecode.hpp"

namespace eng {

class AssetDatabase;
class Mesh;
class Scene;
class Texture;

struct GltfLimits {
  size_t maxFileBytes = 64u << 20;      // the model file, and each file it names
  size_t maxTotalBytes = 256u << 20;    // everything one model reads
  int maxImageSide = kMaxImageSide;     // as for textures (whose decoder also applies its budget)
  size_t maxImagePixels = size_t(kMaxImageSide) * size_t(kMaxImageSide);
  size_t maxNodes = 10000;
  size_t maxVertices = 4u << 20;        // per mesh
  size_t maxIndices = 12u << 20;        // per mesh
};

// What a model holds, before it becomes assets and objects.
struct GltfModelData {
  // A material's use of a texture: which (into textures; -1 none), its UV
  // set and its transform (glTF's texture transform: about the top-left).
  struct TextureSlot {
    int texture = -1;
    int uv = 0;
    float scale[2] = {1, 1};
    float offset[2] = {0, 0};
    float rotation = 0;
  };
  struct MaterialData {
    std::string name;
    // Factors as the file gives them (linear); the template stores colours sRGB-encoded.
    Color baseColor = Color::white();
    Color emissive = Color::black();
    float metallic = 1, roughness = 1, normalScale = 1, occlusionStrength = 1, emissiveStrength = 1;
    float alphaCutoff = 0.5f;
    int alphaMode = 0;  // 0 opaque, 1 mask, 2 blend
    bool doubleSided = false;
    bool unlit = false;
    TextureSlot baseColorTexture, metallicRoughnessTexture, normalTexture, occlusionTexture, emissiveTexture;
  };
  struct NodeData {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int mesh = -1;  // into meshes
    std::vector<int> materials;  // one per sub-mesh (-1: default)
    std::vector<int> children;
  };
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<std::vector<int>> meshMaterials;  // per mesh, per sub-mesh
  std::vector<std::unique_ptr<Texture>> textures;
  std::vector<MaterialData> materials;
  std::vector<NodeData> nodes;
  std::vector<int> roots;
  GltfModelData();
  ~GltfModelData();
  GltfModelData(GltfModelData&&) noexcept;
  GltfModelData& operator=(GltfModelData&&) noexcept;
};

// Reads a URI of the model (already relative to the model's folder) into
// bytes, or fails with a reason.
using GltfFileReader = std::function<bool(const std::string& uri, std::vector<unsigned char>* out, std::string* why)>;

// Parses a model from memory (binary when it starts with "glTF"). External
// files are read through `read` (null: refused). Throws std::runtime_error
// with the reason on any fault.
GltfModelData ParseGltf(const unsigned char* bytes, size_t size, const GltfFileReader& read,
                        const GltfLimits& limits = {});

// Reads `path` (inside the assets root) and builds its template into `into`;
// the meshes, textures and materials become assets of `db` named
// "<path>#mesh<i>" etc. Throws std::runtime_error on any fault.
void BuildGltfTemplate(AssetDatabase& db, const std::string& path, Scene& into, const GltfLimits& limits = {});

}  // namespace eng
