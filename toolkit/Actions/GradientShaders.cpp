// The gradient materials' shaders, registered in the engine's shader table
// under the names the gradient operations give their materials.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.hpp"
#include "toolkit/Actions/GradientOperations.hpp"

namespace SorvelLibrary::Core::Actions {

namespace {

// Up to 8 colour and 8 alpha keys, as the materials' arrays carry them.
constexpr const char* kGradientFunctions = R"(
uniform vec4 _Colors[8];
uniform float _ColorAnchors[8];
uniform float _Alphas[8];
uniform float _AlphaAnchors[8];
uniform int _ColorCount;
uniform int _AlphaCount;
// Anchors are expected ascending; a NaN anchor (one key) gives the first key.
vec4 gradColor(float t) {
  int n = clamp(_ColorCount, 0, 8);
  if (n == 0) return vec4(1.0);
  if (n == 1 || !(t > _ColorAnchors[0])) return _Colors[0];
  for (int i = 1; i < n; ++i) {
    float a0 = _ColorAnchors[i - 1], a1 = _ColorAnchors[i];
    if (t <= a1) {
      float f = a1 > a0 ? (t - a0) / (a1 - a0) : 1.0;
      return mix(_Colors[i - 1], _Colors[i], clamp(f, 0.0, 1.0));
    }
  }
  return _Colors[n - 1];
}
float gradAlpha(float t) {
  int n = clamp(_AlphaCount, 0, 8);
  if (n == 0) return 1.0;
  if (n == 1 || !(t > _AlphaAnchors[0])) return _Alphas[0];
  for (int i = 1; i < n; ++i) {
    float a0 = _AlphaAnchors[i - 1], a1 = _AlphaAnchors[i];
    if (t <= a1) {
      float f = a1 > a0 ? (t - a0) / (a1 - a0) : 1.0;
      return mix(_Alphas[i - 1], _Alphas[i], clamp(f, 0.0, 1.0));
    }
  }
  return _Alphas[n - 1];
}
vec4 alphaGradient(float t) {
  vec4 s = tex();
  vec4 g = gradColor(t);
  vec4 k = vColor * _Color;
  float a = s.a * gradAlpha(t) * g.a * k.a;
  return vec4(unpremultiply(s) * g.rgb * k.rgb * a, a);
}
)";

// The shared functions go first because GLSL needs a function declared before its use; the body
// only has to define shade(). With colour anchors 0, 0.5 and 1, t = 0.75 fails the test against
// 0.5, then gives f = 0.5 between the second and third keys.
std::string WithGradient(const char* body) { return std::string(kGradientFunctions) + body; }

// The key counts read only as many keys as the material's arrays hold.
std::vector<eng::ShaderProperty> GradientProperties() {
  // These strings must match the uniform names in the shared GLSL text exactly.
  return {eng::ShaderProperty::Count("_ColorCount", {"_Colors", "_ColorAnchors"}),
          eng::ShaderProperty::Count("_AlphaCount", {"_Alphas", "_AlphaAnchors"})};
}

eng::ShaderDesc GradientShader(std::string_view name, const char* body) {
  eng::ShaderDesc d{std::string(name), WithGradient(body), nullptr};
  d.properties = GradientProperties();
  return d;
}

// Initialising this constant registers the three shaders as a side effect. The names and GLSL text
// read here are constexpr, so they are ready whatever the order of static initialisation.
const bool kRegistered = [] {
  eng::Shader::Register(
      GradientShader(gradient_shaders::kLinearAlpha, "vec4 shade() { return alphaGradient(vLocal.x); }"));
  // The distance from the centre (0.5, 0.5) is doubled, so (1, 0.5) gives t = 1. The corner (1, 1)
  // gives about 1.41 and is clamped to 1, so everything beyond that circle takes the last key.
  eng::Shader::Register(GradientShader(
      gradient_shaders::kRadialAlpha,
      "vec4 shade() { return alphaGradient(clamp(length(vLocal - vec2(0.5)) * 2.0, 0.0, 1.0)); }"));
  // Only the texture's alpha is used here, and _Color adds only its alpha; the _Alphas table is
  // not read. The colour is multiplied by a, so the output is premultiplied: a = 0.5 halves the
  // rgb.
  eng::Shader::Register(GradientShader(gradient_shaders::kLinear,
                                       "vec4 shade() {\n"
                                       "  vec4 g = gradColor(vLocal.x);\n"
                                       "  float a = tex().a * g.a * vColor.a * _Color.a;\n"
                                       "  return vec4(g.rgb * vColor.rgb * a, a);\n"
                                       "}"));
  return true;
}();

}  // namespace

}  // namespace SorvelLibrary::Core::Actions
