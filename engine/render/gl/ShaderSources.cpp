/*
 * Holds the GLSL text of the built-in shaders and puts fragment stages together on request.
 * FragmentSource looks a name up in kBodies and joins a version line, the shared prelude, the
 * gradient helpers if needed, the shader's own shade() and a common main(). ForTarget then adapts
 * a finished source to the build's platform; it looks for the exact version line that the sources
 * here start with.
 */
#include "engine/render/gl/ShaderSources.hpp"

#include <cstring>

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

// Has no version line, because FragmentSource must put that, and the optional CG_MASKED define,
// ahead of it. tint() premultiplies the vertex colour times _Color, so tex() * tint() is again
// premultiplied: a white texel at alpha 0.5 under a white tint at alpha 0.5 gives 0.25 in all four
// channels. unpremultiply returns black at zero alpha to avoid dividing by zero.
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

// Colour and alpha have separate keys, and the counts are clamped to the array size of 8. With
// anchors 0.2 and 0.8, t = 0.5 gives f = 0.5, halfway between the two keys; past the last anchor
// the last key holds. alphaGradient takes the texel's colour out of its premultiplied form,
// applies gradient and tint, then multiplies by the combined alpha so that the result is
// premultiplied once.
const char* kGradient = R"(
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

struct Body {
  const char* name;
  const char* body;
  // True when the body calls gradColor, gradAlpha or alphaGradient; without it those functions are
  // not in the source and the shader would not compile.
  bool gradient;
};

// Each body has to define `vec4 shade()` returning a premultiplied colour, since the shared main()
// calls it. In the radial gradient, the distance from the centre (0.5, 0.5) is doubled, so the
// middle of an edge gives t = 1 and the corners are clamped to 1. In GreyFade, c.a stands for
// white at that coverage, so opaque black comes out as 0.25 grey before the fade.
const Body kBodies[] = {
    {"Sprites/Default", "vec4 shade() { return tex() * tint(); }", false},
    {"UI/Default", "vec4 shade() { return tex() * tint(); }", false},
    // Glyph atlases hold coverage in the red channel alone (WebGL 2 has no texture swizzle).
    {"UI/Text", "vec4 shade() { return vec4(texture(_MainTex, vUV).r) * tint(); }", false},
    {"Standard", "vec4 shade() { return tex() * tint(); }", false},
    {"Coloring/Color", "vec4 shade() { return tex() * tint(); }", false},
    {"Unlit/Color", "vec4 shade() { return tint(); }", false},
    // Coverage pass: the mask sprite's alpha, combined with a max blend.
    {"Sprites/Mask", "vec4 shade() { float a = texture(_MainTex, vUV).a * vColor.a; return vec4(a); }", false},
    // The drawing in grey, a little lighter than its luminance, gone at _FadeAmount 1.
    {"Coloring/GreyFade",
     "uniform float _FadeAmount;\n"
     "vec4 shade() {\n"
     "  vec4 c = tex() * tint();\n"
     "  float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
     "  l = mix(l, c.a, 0.25);\n"
     "  return vec4(vec3(l), c.a) * (1.0 - clamp(_FadeAmount, 0.0, 1.0));\n"
     "}",
     false},
    {"Coloring/FadeIn",
     "uniform float _FadeAmount;\n"
     "vec4 shade() { return tex() * tint() * clamp(_FadeAmount, 0.0, 1.0); }",
     false},
    {"Lumra/Sprites/LinearAlphaGradient", "vec4 shade() { return alphaGradient(vLocal.x); }", true},
    {"Lumra/Sprites/RadialAlphaGradient",
     "vec4 shade() { return alphaGradient(clamp(length(vLocal - vec2(0.5)) * 2.0, 0.0, 1.0)); }", true},
    {"Lumra/Sprites/LinearGradient",
     "vec4 shade() {\n"
     "  vec4 g = gradColor(vLocal.x);\n"
     "  float a = tex().a * g.a * vColor.a * _Color.a;\n"
     "  return vec4(g.rgb * vColor.rgb * a, a);\n"
     "}",
     true},
};

// Repeats the names of kBodies in the same order. A shader added to one table must be added to the
// other, or BuiltInNames will not list it.
const char* const kNames[] = {
    "Sprites/Default", "UI/Default", "UI/Text", "Standard", "Coloring/Color", "Unlit/Color", "Sprites/Mask",
    "Coloring/GreyFade", "Coloring/FadeIn", "Lumra/Sprites/LinearAlphaGradient", "Lumra/Sprites/RadialAlphaGradient",
    "Lumra/Sprites/LinearGradient"};

}  // namespace

const char* VertexSource() { return kVertex; }

std::string ForTarget(std::string_view source) {
#ifdef __EMSCRIPTEN__
  constexpr std::string_view kDesktop = "#version 330 core\n";
  // Only a source that begins with exactly this line is converted; anything else passes through
  // unchanged. The precision lines are needed because GLSL ES gives fragment shaders no default
  // precision for floats.
  if (source.substr(0, kDesktop.size()) == kDesktop)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
           std::string(source.substr(kDesktop.size()));
#endif
  return std::string(source);
}

std::string FragmentSource(std::string_view name, bool masked) {
  for (const Body& b : kBodies) {
    if (name != b.name) continue;
    // The order matters: the version must come first, CG_MASKED has to be defined before the
    // prelude tests it, and the gradient helpers use functions and inputs that the prelude
    // declares.
    std::string s = masked ? "#version 330 core\n#define CG_MASKED 1\n" : "#version 330 core\n";
    s += kPrelude;
    if (b.gradient) s += kGradient;
    s += b.body;
    // The mask factor scales all four channels, which keeps the colour premultiplied.
    s += "\nvoid main() { fragColor = shade() * maskFactor(); }\n";
    return s;
  }
  return {};
}

const char* const* BuiltInNames(int* count) {
  *count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  // Points at a static table, so the caller does not free it.
  return kNames;
}

}  // namespace eng::gl
