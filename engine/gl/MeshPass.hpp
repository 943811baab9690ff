#pragma once
// The 3D part of a camera's frame: mesh renderers collected (culled to the
// view frustum, one item per sub-mesh with its material and up to eight
// lights), opaque items drawn front to back, then the sky, then transparent
// items back to front. Items that share mesh, material and lights draw as one
// instanced call (opaque: wherever they are in the order, placed at the
// nearest; transparent: when they are next to each other). With shadows on,
// the main directional light first draws the opaque casters near the camera
// into a depth map fitted around the camera's view. Skinned renderers draw
// with their joint matrices (one palette each, all in one uniform buffer
// uploaded once per frame), each in a call of its own.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlMeshes.hpp"
#include "engine/gl/GlPrograms.hpp"
#include "engine/gl/GlTextures.hpp"
#include "engine/math/Matrix4x4.hpp"

namespace eng {
class Camera;
class Material;
class Shader;
struct RenderSettings;
}  // namespace eng

namespace eng::gl {

struct MeshStats {
  int meshes = 0;     // sub-mesh items drawn
  int drawCalls = 0;
  int lights = 0;     // lights seen this frame
  int shadowCasters = 0;  // sub-mesh items drawn into the shadow map
};

class MeshPass {
 public:
  static constexpr int kMaxLights = 8;
  static constexpr int kShadowMapSize = 2048;

  MeshPass(GlPrograms& programs, GlTextures& textures);
  ~MeshPass();
  MeshPass(const MeshPass&) = delete;
  MeshPass& operator=(const MeshPass&) = delete;

  // Gathers and orders the camera's items; `settings` may be null (defaults).
  void Collect(const Camera& cam, const Matrix4x4& viewProj, const RenderSettings* settings);
  // The shadow map of this camera's frame (nothing when no light casts);
  // leaves its own framebuffer bound.
  void DrawShadows();
  void DrawOpaque();
  // The sky material behind everything drawn so far (depth at the far plane).
  void DrawSky(const Camera& cam);
  void DrawTransparent();
  void EndFrame(uint64_t frame);  // drops uploads of meshes gone
  // Whether the camera's frame has anything of the 3D pass (meshes or sky).
  bool hasWork() const { return !opaque_.empty() || !transparent_.empty() || sky_; }
  const MeshStats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  GlMeshes& meshes() { return meshes_; }

 private:
  struct FrameLight {
    float pos[4];    // position or direction towards the light; w type
    float color[4];  // rgb x intensity; w range
    float spot[4];   // spot direction; w cosine of half the cone
    float strength;  // for choosing: intensity x brightest channel
    uint8_t shadows;  // LightShadows
  };
  static constexpr uint16_t kNoSkin = UINT16_MAX;  // 16 bits: an Item stays 64 bytes
  struct Caster {
    const GpuMesh* mesh;
    uint32_t first, count;
    uint32_t matrix;
    uint16_t skin;  // palette, or kNoSkin
  };
  using LightSet = std::array<uint16_t, kMaxLights>;
  static constexpr int kMaps = 1 + kMeshMapCount;  // _MainTex, then kMeshMaps
  // What a material resolves to for one frame: its program, queue and the
  // GL state the pass sets for it.
  struct MaterialState {
    const Program* program = nullptr;
    const Program* shadowed = nullptr;  // the shadow-receiving variant, once asked for
    const Program* skinned[2] = {};     // the skinning variants (plain, shadowed), once asked for
    int queue = 2000;
    bool skip = false;     // its shader says it draws nothing
    unsigned textures[kMaps] = {};
    bool decode[2] = {};   // _MainTex, _EmissionMap: sRGB values in linear storage
    bool bump = false;     // has a normal map
    bool cull = true;      // back faces culled (false: double-sided)
    int alphaMode = 0;     // 0 opaque, 1 mask, 2 blend
  };
  struct Item {
    const Program* program;
    const Material* material;
    const GpuMesh* mesh;
    uint32_t state;  // into states_
    uint32_t first, count;  // index range
    LightSet lights;
    uint8_t lightCount;
    bool flip;  // mirrored: the other winding faces front
    uint16_t skin;  // joint palette, or kNoSkin
    float depth;
    uint32_t matrix;  // into matrices_
  };
  struct Draw {
    uint32_t item;                    // the state comes from this item
    uint32_t firstInstance, instances;
  };
  static bool SameState(const Item& a, const Item& b);
  void gatherLights(const Camera& cam);
  void chooseLights(const Vector3& centre, float radius, Item& it) const;
  uint32_t stateOf(const Material* m);
  void buildDraws();
  void drawList(const std::vector<Draw>& draws, bool transparent);
  void uploadFrameUniforms(const Program& p);
  void chooseShadowLight(const Camera& cam, const RenderSettings& s);
  void ensureShadowMap();
  void bindSkin(uint16_t skin);

  GlPrograms& programs_;
  GlTextures& textures_;
  unsigned instanceVbo_ = 0, skyVao_ = 0;
  GlMeshes meshes_;
  std::vector<FrameLight> lights_;
  std::vector<Item> opaque_, transparent_;
  std::vector<Matrix4x4> matrices_;
  std::vector<float> instanceData_;
  std::vector<Draw> opaqueDraws_, transparentDraws_, shadowDraws_;
  std::unordered_map<const Material*, uint32_t> stateOf_;
  std::vector<MaterialState> states_;
  std::vector<Caster> casters_;
  int shadowLight_ = -1;  // into lights_
  Matrix4x4 shadowViewProj_, shadowMatrix_;
  float shadowParams_[4] = {0, 0, 0, 0};
  float shadowFade_[2] = {0, 0};
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  std::unique_ptr<Program> casterProgram_, skinnedCasterProgram_;
  std::vector<float> jointRows_;  // palettes of kJointRows rows of 4 floats, paletteFloats_ apart
  size_t paletteFloats_ = 0;
  unsigned jointsUbo_ = 0;
  uint16_t boundSkin_ = kNoSkin;
  Matrix4x4 viewProj_;
  Vector3 cameraPos_;
  float ambient_[3] = {0, 0, 0};
  float env_[3][3] = {};  // zenith, horizon, ground
  int fogMode_ = 0;
  float fogColor_[4] = {0, 0, 0, 1};
  float fogParams_[3] = {0, 0, 0};
  const Material* sky_ = nullptr;
  MeshStats stats_;
};

}  // namespace eng::gl
