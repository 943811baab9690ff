#include "engine/render/Shader.hpp"

#include <deque>
#include <mutex>

#include "engine/runtime/Log.hpp"

namespace eng {

namespace {

constexpr const char* kTextured = "vec4 shade() { return tex() * tint(); }";

// The engine's own shaders; the sprite, UI and text passes fall back to these.
// Plain constants, so that registrations from other static initialisers find
// them whatever the order of initialisation.
enum class Defaults { None, Mesh, Sky };
struct EngineShader {
  const char* name;
  const char* fragment;
  ShaderKind kind = ShaderKind::Sprite;
  Defaults defaults = Defaults::None;
};

// Metallic-roughness, physically based: GGX specular, Lambert diffuse, the
// sky as environment, normal, occlusion and emission maps.
constexpr const char* kStandard = R"(vec4 shade() {
  vec4 b = baseColor();
  vec4 mr = sample_MetallicRoughnessMap();
  float metallic = clamp(_Metallic * mr.b, 0.0, 1.0);
  float roughness = clamp(_Roughness * mr.g, 0.045, 1.0);
  Surface s;
  s.n = surfaceNormal();
  s.v = normalize(uCameraPos - vWorldPos);
  s.diffuse = b.rgb * (1.0 - metallic);
  s.f0 = mix(vec3(0.04), b.rgb, metallic);
  s.alpha = roughness * roughness;
  float occlusion = 1.0 + _OcclusionStrength * (sample_OcclusionMap().r - 1.0);
  return finish(lighting(s) + ambient(s, roughness, occlusion) + emission(), b.a);
})";

// The mesh shaders' uniforms beyond the pass's own. Material files that leave
// out _Metallic and _Roughness get a matte dielectric, close to the old look.
std::vector<ShaderProperty> MeshDefaults() {
  std::vector<ShaderProperty> v = {
      ShaderProperty::Colour("_EmissionColor", {0, 0, 0, 1}), ShaderProperty::Float("_Metallic", 0),
      ShaderProperty::Float("_Roughness", 0.6f),              ShaderProperty::Float("_BumpScale", 1),
      ShaderProperty::Float("_OcclusionStrength", 1),         ShaderProperty::Float("_EmissionStrength", 1),
      ShaderProperty::Float("_Cutoff", 0.5f)};
  for (const char* t : {"_MainTex", "_MetallicRoughnessMap", "_BumpMap", "_OcclusionMap", "_EmissionMap"}) {
    v.push_back(ShaderProperty::Colour(std::string(t) + "_ST", {1, 1, 0, 0}));
    v.push_back(ShaderProperty::Float(std::string(t) + "_Rotation", 0));
    v.push_back(ShaderProperty::Int(std::string(t) + "_UV", 0));
  }
  return v;
}
constexpr EngineShader kEngineShaders[] = {
    {"Sprites/Default", kTextured},
    // Coverage pass: the mask sprite's alpha, combined with a max blend.
    {"Sprites/Mask", "vec4 shade() { float a = texture(_MainTex, vUV).a * vColor.a; return vec4(a); }"},
    {"UI/Default", kTextured},
    // Glyph atlases hold coverage in the red channel alone (WebGL 2 has no texture swizzle).
    {"UI/Text", "vec4 shade() { return vec4(texture(_MainTex, vUV).r) * tint(); }"},
    {"Unlit/Color", "vec4 shade() { return tint(); }"},
    // Meshes: lit by the object's lights, the ambient colour and the sky, or unlit.
    {"Standard", kStandard, ShaderKind::Mesh, Defaults::Mesh},
    {"Unlit/Texture", "vec4 shade() { vec4 b = baseColor(); return finish(b.rgb, b.a); }", ShaderKind::Mesh,
     Defaults::Mesh},
    // A procedural sky: ground, horizon and zenith colours, and a sun disc
    // with a soft glow, _SunSize degrees across.
    {"Skybox/Procedural",
     "uniform vec4 _HorizonColor;\n"
     "uniform vec4 _ZenithColor;\n"
     "uniform vec4 _GroundColor;\n"
     "uniform vec4 _SunColor;\n"
     "uniform float _SunSize;\n"
     "vec4 shade() {\n"
     "  vec3 d = normalize(vDir);\n"
     "  vec3 c = d.y >= 0.0 ? mix(_HorizonColor.rgb, _ZenithColor.rgb, sqrt(d.y))\n"
     "                      : mix(_HorizonColor.rgb, _GroundColor.rgb, sqrt(-d.y));\n"
     "  float cosSun = dot(d, uSunDir);\n"
     "  float r = cos(radians(max(_SunSize, 0.01) * 0.5));\n"
     "  float disc = smoothstep(r - 0.0005, r + 0.0005, cosSun);\n"
     "  float glow = pow(max(cosSun, 0.0), 64.0) * 0.35;\n"
     "  c += _SunColor.rgb * (disc + glow);\n"
     "  return vec4(c, 1.0);\n"
     "}",
     ShaderKind::Sky, Defaults::Sky},
};

struct ShaderTable {
  std::deque<Shader> shaders;  // stable addresses
  std::mutex lock;
  ShaderTable() {
    for (const EngineShader& d : kEngineShaders) {
      ShaderDesc desc{d.name, d.fragment, nullptr, d.kind};
      if (d.defaults == Defaults::Mesh) desc.properties = MeshDefaults();
      if (d.defaults == Defaults::Sky)
        desc.properties = {ShaderProperty::Colour("_HorizonColor", {0.80f, 0.86f, 0.93f, 1}),
                           ShaderProperty::Colour("_ZenithColor", {0.25f, 0.45f, 0.80f, 1}),
                           ShaderProperty::Colour("_GroundColor", {0.37f, 0.35f, 0.33f, 1}),
                           ShaderProperty::Colour("_SunColor", {1, 0.95f, 0.85f, 1}),
                           ShaderProperty::Float("_SunSize", 3)};
      shaders.emplace_back(std::move(desc));
    }
  }
  const Shader* find(std::string_view name) const {
    for (auto& s : shaders)
      if (s.name() == name) return &s;
    return nullptr;
  }
};

ShaderTable& Table() {
  static ShaderTable t;
  return t;
}

}  // namespace

const Shader* Shader::Find(std::string_view name) {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.find(name);
}

const Shader* Shader::Register(ShaderDesc desc) {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  if (const Shader* s = t.find(desc.name)) {
    if (s->fragment() != desc.fragment) Log::Warning("Shader '" + desc.name + "' is already registered; kept the first");
    return s;
  }
  return &t.shaders.emplace_back(std::move(desc));
}

std::vector<std::string> Shader::AllNames() {
  auto& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  std::vector<std::string> v;
  for (auto& s : t.shaders) v.push_back(s.name());
  return v;
}

}  // namespace eng
