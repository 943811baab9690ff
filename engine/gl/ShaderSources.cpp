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

// Meshes: per-instance model matrices (attributes 5-8), world-space lighting.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 wp = model * vec4(aPos, 1.0);
  vWorldPos = wp.xyz;
  // The cofactor matrix keeps normals perpendicular under non-uniform scale;
  // the determinant's sign keeps them outward on mirrored objects.
  vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
  mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  vNormal = cof * aNormal * sign(dot(c0, cross(c1, c2)));
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * wp;
}
)";

const char* kMeshPrelude = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec3 uCameraPos;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz: position, or the direction towards a directional light; w: type 0, 1, 2
uniform vec4 uLightColor[8];  // rgb: colour x intensity; w: range
uniform vec4 uLightSpot[8];   // xyz: spot direction; w: cosine of half the cone
uniform vec3 uAmbient;
uniform int uFogMode;         // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec4 uFogColor;
uniform vec3 uFogParams;      // start, end, density
uniform int uShadowLight;     // the slot of the light that casts shadows, -1 none
#ifdef CG_SHADOWS
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;   // world to the map: xy and depth from 0 to 1
uniform vec4 uShadowParams;   // strength, a texel of the map, normal offset (world units), 3: soft
uniform vec2 uShadowFade;     // camera distances where shadows begin to fade and where they end
#endif
out vec4 fragColor;
vec3 unpremultiply(vec4 c) { return c.a > 0.0 ? c.rgb / c.a : vec3(0.0); }
// The share of the shadow-casting light that reaches worldPos (1: all of it).
// Receivers without shadows get a variant that never touches the map.
float shadowFactor(vec3 worldPos, vec3 normal) {
#ifdef CG_SHADOWS
  // Looking up a little out along the normal keeps lit faces from shadowing
  // themselves (acne) without a depth bias large enough to detach shadows.
  vec4 p = uShadowMatrix * vec4(worldPos + normalize(normal) * uShadowParams.z, 1.0);
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float lit = 0.0;
  if (uShadowParams.w > 1.5) {
    // 3 x 3 filtered lookups: each already blends four texels, so edges are soft.
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowParams.y, p.z));
    lit *= 1.0 / 9.0;
  } else {
    lit = texture(uShadowMap, p.xyz);
  }
  float fade = clamp((length(worldPos - uCameraPos) - uShadowFade.x) / max(uShadowFade.y - uShadowFade.x, 1e-4), 0.0, 1.0);
  return mix(1.0 - uShadowParams.x * (1.0 - lit), 1.0, fade);
#else
  return 1.0;
#endif
}
vec4 baseColor() {
  vec4 t = texture(_MainTex, vUV);
  vec4 k = vColor * _Color;
  return vec4(unpremultiply(t) * k.rgb, t.a * k.a);
}
vec3 lighting(vec3 n) {
  vec3 sum = uAmbient;
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec4 p = uLightPos[i];
    vec3 l;
    float att = 1.0;
    if (p.w < 0.5) {
      l = p.xyz;
    } else {
      vec3 d = p.xyz - vWorldPos;
      float dist = length(d);
      l = dist > 0.0 ? d / dist : vec3(0.0, 1.0, 0.0);
      float r = max(uLightColor[i].w, 1e-4);
      float f = clamp(1.0 - (dist * dist) / (r * r), 0.0, 1.0);
      att = f * f;
      if (p.w > 1.5) {
        float c = dot(-l, uLightSpot[i].xyz);
        float edge = uLightSpot[i].w;
        att *= smoothstep(edge, edge + (1.0 - edge) * 0.2 + 1e-4, c);
      }
    }
    if (i == uShadowLight) att *= shadowFactor(vWorldPos, n);
    sum += uLightColor[i].rgb * max(dot(n, l), 0.0) * att;
  }
  return sum;
}
float fogKeep() {
  if (uFogMode == 0) return 1.0;
  float d = length(vWorldPos - uCameraPos);
  if (uFogMode == 1) {
    float span = uFogParams.y - uFogParams.x;
    return span > 0.0 ? clamp((uFogParams.y - d) / span, 0.0, 1.0) : (d >= uFogParams.y ? 0.0 : 1.0);
  }
  float k = uFogParams.z * d;
  return clamp(uFogMode == 2 ? exp(-k) : exp(-k * k), 0.0, 1.0);
}
vec4 finish(vec3 rgb, float a) {
  rgb = mix(uFogColor.rgb, rgb, fogKeep());
  return vec4(rgb * a, a);
}
)";

// The shadow map: depth only, from the light, with the same per-instance matrices.
const char* kShadowCasterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0)); }
)";

const char* kShadowCasterFragment = R"(#version 330 core
void main() {}
)";

// The sky: one triangle over the whole view at the far plane.
const char* kSkyVertex = R"(#version 330 core
uniform vec3 uCamRight;    // scaled by the half view width at distance 1
uniform vec3 uCamUp;       // scaled by the half view height at distance 1
uniform vec3 uCamForward;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vDir = uCamForward + p.x * uCamRight + p.y * uCamUp;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyPrelude = R"(
in vec3 vDir;
uniform vec3 uSunDir;
out vec4 fragColor;
)";

}  // namespace

const char* VertexSource(ShaderKind kind) {
  switch (kind) {
    case ShaderKind::Mesh: return kMeshVertex;
    case ShaderKind::Sky: return kSkyVertex;
    case ShaderKind::Sprite: break;
  }
  return kVertex;
}

const char* ShadowCasterVertex() { return kShadowCasterVertex; }
const char* ShadowCasterFragment() { return kShadowCasterFragment; }

std::string ForTarget(std::string_view source) {
#ifdef __EMSCRIPTEN__
  constexpr std::string_view kDesktop = "#version 330 core\n";
  if (source.substr(0, kDesktop.size()) == kDesktop)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
           std::string(source.substr(kDesktop.size()));
#endif
  return std::string(source);
}

std::string FragmentSource(const Shader& shader, bool variant) {
  std::string s = "#version 330 core\n";
  switch (shader.kind()) {
    case ShaderKind::Sprite:
      if (variant) s += "#define CG_MASKED 1\n";
      s += kPrelude;
      s += shader.fragment();
      s += "\nvoid main() { fragColor = shade() * maskFactor(); }\n";
      break;
    case ShaderKind::Mesh:
      if (variant) s += "#define CG_SHADOWS 1\n";
      s += kMeshPrelude;
      s += shader.fragment();
      s += "\nvoid main() { fragColor = shade(); }\n";
      break;
    case ShaderKind::Sky:
      s += kSkyPrelude;
      s += shader.fragment();
      s += "\nvoid main() { fragColor = shade(); }\n";
      break;
  }
  return s;
}

}  // namespace eng::gl
