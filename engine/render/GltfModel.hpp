#pragma once
// glTF 2.0 models (.gltf text with external or embedded buffers, .glb binary)
// read with tinygltf into an object template: one object per node (name,
// transform, children), a MeshFilter + MeshRenderer on nodes with a mesh
// (each triangle primitive a sub-mesh with its material), metallic-roughness
// materials ("Standard", or "Unlit/Texture" for unlit ones) with their maps,
// samplers and texture transforms, and the file's cameras and lights as
// disabled Camera and Light components (an override enables them).
//
// Model files are untrusted: sizes, JSON nesting, node depth and the decoded
// size of the meshes are capped; images must be PNG or JPEG within the
// texture caps; every URI is resolved inside the assets root (anything
// outside, or a symbolic link out of it, is refused). Only the images that an
// instantiated node's material reads are decoded, and an image refused fails
// only its material (a warning: the mesh draws untextured). Positions, normals
// and rotations turn from glTF's right-handed axes into ours by mirroring z
// (animated translations and rotations too); UVs turn from top-left to
// bottom-left origin.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/math/Matrix4x4.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/ImageDecode.hpp"

namespace eng {

class AssetDatabase;
class Mesh;
class Scene;
class SceneObject;
class Texture;

struct GltfLimits {
  size_t maxFileBytes = 64u << 20;      // the model file, and each file it names
  size_t maxTotalBytes = 256u << 20;    // everything one model reads
  int maxImageSide = kMaxImageSide;     // as for textures (whose decoder also applies its budget)
  size_t maxImagePixels = size_t(kMaxImageSide) * size_t(kMaxImageSide);
  size_t maxNodes = 10000;
  size_t maxVertices = 4u << 20;        // per mesh
  size_t maxIndices = 12u << 20;        // per mesh
  // Decoded vertex and index bytes of the whole model: an accessor that many
  // meshes share counts once per use (1 GiB, as the image budget).
  size_t maxDecodedBytes = size_t{1} << 30;
  int maxJsonDepth = 64;                // arrays and objects, checked before parsing
  // Animations, over all of the model's: channels, key times, and the floats
  // their outputs decode to.
  size_t maxAnimationChannels = 10000;
  size_t maxAnimationKeys = 1u << 20;
  size_t maxAnimationValues = 16u << 20;
};

// The extensions a model may require (any other required one refuses it; an
// optional one is skipped with a warning).
extern const char* const kGltfSupportedExtensions[5];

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
  struct CameraData {
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the view's height
    float nearClip = 0.3f, farClip = 1000;
  };
  struct LightData {
    int type = 1;  // LightType: 0 directional, 1 point, 2 spot
    Color color = Color::white();  // sRGB-encoded, as the engine stores colours
    float intensity = 1, range = 10, spotAngle = 30;
  };
  struct NodeData {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int mesh = -1;    // into meshes
    int camera = -1;  // into cameras
    int light = -1;   // into lights
    std::vector<int> children;
    int skin = -1;               // into skins; its mesh then draws with a SkinnedMeshRenderer
    std::vector<float> weights;  // morph weights; empty: the mesh's
  };
  struct SkinData {
    std::string name;
    std::vector<int> joints;           // nodes
    std::vector<Matrix4x4> bindposes;  // per joint, in our axes
    int skeleton = -1;                 // the top node, if the file names one
  };
  std::vector<std::unique_ptr<Mesh>> meshes;    // null: not used by any instantiated node
  std::vector<std::vector<int>> meshMaterials;  // per mesh, per sub-mesh
  std::vector<std::unique_ptr<Texture>> textures;  // per image; null: not used, or refused
  std::vector<MaterialData> materials;
  std::vector<CameraData> cameras;
  std::vector<LightData> lights;
  std::vector<NodeData> nodes;
  std::vector<int> roots;
  std::vector<std::string> warnings;  // what was skipped or refused without failing the model
  // A sampler bound to its node: times ascending; values in our axes, `width`
  // floats a key (three groups a key for CUBICSPLINE: in-tangent, value,
  // out-tangent), `width` the morph target count for "weights".
  struct AnimationChannel {
    int node = -1;
    std::string path;           // "translation", "rotation", "scale" or "weights"
    std::string interpolation;  // "LINEAR", "STEP" or "CUBICSPLINE"
    int width = 0;
    std::vector<float> times, values;
  };
  struct AnimationData {
    std::string name;
    std::vector<AnimationChannel> channels;
  };
  std::vector<AnimationData> animations;
  std::vector<SkinData> skins;
  std::vector<std::vector<float>> meshWeights;  // per mesh: its default morph weights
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

// Called at the end of each BuildGltfTemplate with the model's data (its
// meshes and textures already taken), the object made for each node (by node
// index; null for nodes no scene root reaches) and the model's top object:
// how modules above this one (animation) add to a model.
using GltfTemplateHook = void (*)(AssetDatabase& db, const std::string& path, const GltfModelData& data,
                                  const std::vector<SceneObject*>& nodeObjects, SceneObject& top);
void AddGltfTemplateHook(GltfTemplateHook hook);

}  // namespace eng
