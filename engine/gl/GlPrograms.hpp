#pragma once
// Compiled built-in shader programs, looked up by shader name, and the upload
// of a material's property sheet into a program's uniforms.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/render/Shader.hpp"

namespace eng {
class Material;
}

namespace eng::gl {

// The maps a mesh shader samples besides _MainTex (unit 0), bound to units 2, 3, ...
inline constexpr int kMeshMapCount = 4;
inline constexpr const char* kMeshMaps[kMeshMapCount] = {"_MetallicRoughnessMap", "_BumpMap", "_OcclusionMap",
                                                         "_EmissionMap"};

struct Uniform {
  int location = -1;
  unsigned type = 0;  // GL type enum
  int size = 1;       // array length
};

struct Program {
  unsigned id = 0;
  std::string name;
  ShaderKind kind = ShaderKind::Sprite;
  const Shader* shader = nullptr;  // its table entry (null for the backend's own passes)
  std::unordered_map<std::string, Uniform> uniforms;  // "[0]" stripped from array names
  const Uniform* find(std::string_view n) const;
};

class GlPrograms {
 public:
  GlPrograms() = default;
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // The program for a shader name drawing `kind`; an unknown name, or one of
  // another kind, gets the kind's default ("Sprites/Default", "Standard",
  // "Skybox/Procedural"), with one error logged per name. Compiled on first use.
  // `variant`: for sprites the one that multiplies by the mask coverage
  // (uMaskMode 1, 2); for meshes the one that samples the shadow map.
  // `skinned` (meshes): the vertex stage that bends the mesh by its joints.
  const Program& Get(std::string_view shaderName, bool variant = false, ShaderKind kind = ShaderKind::Sprite,
                     bool skinned = false);
  // Where the mesh pass binds the shadow map (`uShadowMap`).
  static constexpr int kShadowMapUnit = 2 + kMeshMapCount;  // after _MainTex, the mask and the mesh maps

  // Sets the material's properties (converted to each uniform's type), after
  // resetting _Color and the shader's own properties to their defaults.
  static void ApplyMaterial(const Program& p, const Material* m);
  static void SetFloat(const Program& p, std::string_view name, float v);
  static void SetInt(const Program& p, std::string_view name, int v);
  static void SetColor(const Program& p, std::string_view name, Color c);
  // Compiles and links a program outside the shader table (the backend's own
  // passes); throws with the compiler's log. The caller owns it.
  static std::unique_ptr<Program> Link(const std::string& name, const std::string& vertex,
                                       const std::string& fragment);

 private:
  std::unique_ptr<Program> compile(const Shader& shader, bool variant, bool skinned);
  std::unordered_map<std::string, std::unique_ptr<Program>> programs_;
  std::unordered_map<std::string, const Program*> aliases_;  // unknown names -> fallback
  std::unordered_set<std::string> warned_;
};

}  // namespace eng::gl
