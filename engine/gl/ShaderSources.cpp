#include "engine/gl/ShaderSources.hpp"

#include "engine/render/Shader.hpp"

namespace eng::gl {

namespace {

// Every colour leaving a fragment stage is premultiplied by its alpha; texture
// uploads are premultiplied too, so filtering never bleeds dark fringes.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec2 vLocal;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 0.0, 1.0);
  vUV = aUV;
  vLocal = aLocal;
  vColor = aColor;
}
)";

const char* kPrelude = R"(
in vec2 vUV;
in vec2 vLocal;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform sampler2D uMaskTex;
uniform int uMaskMode;      // 0 ignores masks, 1 visible inside, 2 visible outside
uniform vec2 uTargetSize;
uniform vec4 _Color;
out vec4 fragColor;
// Unmasked renderers get a variant without the coverage lookup: the software
// rasterizer would sample it even behind a uniform branch.
float maskFactor() {
#ifdef CG_MASKED
  float c = texture(uMaskTex, gl_FragCoord.xy / uTargetSize).r;
  return uMaskMode == 1 ? c : 1.0 - c;
#else
  return 1.0;
#endif
}
vec4 tex() { return texture(_MainTex, vUV); }
vec4 tint() { vec4 c = vColor * _Color; return vec4(c.rgb * c.a, c.a); }
vec3 unpremultiply(vec4 c) { return c.a > 0.0 ? c.rgb / c.a : vec3(0.0); }
)";

}  // namespace

const char* VertexSource() { return kVertex; }

std::string ForTarget(std::string_view source) {
#ifdef __EMSCRIPTEN__
  constexpr std::string_view kDesktop = "#version 330 core\n";
  if (source.substr(0, kDesktop.size()) == kDesktop)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
           std::string(source.substr(kDesktop.size()));
#endif
  return std::string(source);
}

std::string FragmentSource(const Shader& shader, bool masked) {
  std::string s = masked ? "#version 330 core\n#define CG_MASKED 1\n" : "#version 330 core\n";
  s += kPrelude;
  s += shader.fragment();
  s += "\nvoid main() { fragColor = shade() * maskFactor(); }\n";
  return s;
}

}  // namespace eng::gl
