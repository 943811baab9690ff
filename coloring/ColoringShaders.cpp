// The colouring scene's shaders, registered in the engine's shader table
// under the names its material files use.
#include "engine/render/Material.hpp"
#include "engine/render/Shader.hpp"

namespace {

const bool kRegistered = [] {
  eng::Shader::Register({"Coloring/Color", "vec4 shade() { return tex() * tint(); }", nullptr});
  // The drawing in grey, a little lighter than its luminance, gone at _FadeAmount 1.
  eng::Shader::Register({"Coloring/GreyFade",
                         "uniform float _FadeAmount;\n"
                         "vec4 shade() {\n"
                         "  vec4 c = tex() * tint();\n"
                         "  float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
                         "  l = mix(l, c.a, 0.25);\n"
                         "  return vec4(vec3(l), c.a) * (1.0 - clamp(_FadeAmount, 0.0, 1.0));\n"
                         "}",
                         [](const eng::Material& m) { return m.GetFloat("_FadeAmount") >= 1; },
                         eng::ShaderKind::Sprite,
                         2000,
                         {eng::ShaderProperty::Float("_FadeAmount", 0)}});
  eng::Shader::Register({"Coloring/FadeIn",
                         "uniform float _FadeAmount;\n"
                         "vec4 shade() { return tex() * tint() * clamp(_FadeAmount, 0.0, 1.0); }",
                         [](const eng::Material& m) { return m.GetFloat("_FadeAmount") <= 0; },
                         eng::ShaderKind::Sprite,
                         2000,
                         {eng::ShaderProperty::Float("_FadeAmount", 0)}});
  return true;
}();

}  // namespace
