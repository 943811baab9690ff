/*
 * Builds the GLSL text for sprite, mesh and sky shaders and for the shadow map. A fragment stage
 * is a version line, optional defines, a prelude with the inputs and helpers of its kind, the
 * shader's own text, which must define shade(), and a generated main(). The vertex stage for the
 * same kind writes the inputs that prelude reads, so their names and types have to change
 * together. Variants are switched by a #define placed right after the version line, which lets one
 * text serve both forms. ForTarget turns a finished desktop text into the form the platform
 * compiles.
 */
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

// Holds no version line, because FragmentSource must put that and CG_MASKED in front of it. tint()
// multiplies before it premultiplies: a white vertex with _Color (1, 0, 0, 0.5) gives (0.5, 0, 0,
// 0.5). maskFactor() turns the pixel position into 0..1 coordinates, so uTargetSize has to be the
// size in pixels of the target being drawn. With CG_MASKED each mode other than 1 takes the
// inverse, so ignoring masks (mode 0) depends on choosing the variant without the define.
// unpremultiply() returns black at alpha 0 rather than dividing by zero.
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

// Skinned meshes (the CG_SKINNED variant): each vertex by its four joints'
// matrices, three rows each in one uniform block, blended before use.
#define CG_SKINNING_GLSL \
  "#ifdef CG_SKINNED\n" \
  "layout(location = 10) in vec4 aJoints;\n" \
  "layout(location = 11) in vec4 aWeights;\n" \
  "layout(std140) uniform Joints { vec4 uJoints[384]; };\n" \
  "vec4 jointRow(int r) {\n" \
  "  ivec4 j = ivec4(aJoints + 0.5) * 3 + r;\n" \
  "  return aWeights.x * uJoints[j.x] + aWeights.y * uJoints[j.y] + aWeights.z * uJoints[j.z] + aWeights.w * uJoints[j.w];\n" \
  "}\n" \
  "#endif\n"

// Meshes: per-instance model matrices (attributes 5-8), world-space lighting.
// Colours arrive sRGB-encoded (as files write them) and are lit in linear.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aTangent;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
layout(location = 9) in vec2 aUV2;
)" CG_SKINNING_GLSL R"(
uniform mat4 uViewProj;
uniform vec4 _Color;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUV;
out vec2 vUV2;
out vec4 vColor;
vec3 srgbToLinear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
#ifdef CG_SKINNED
  // Rows to a column-major matrix: the skinned point, normal and tangent in
  // the object's space, which the model matrix then takes as for any mesh.
  mat4 skin = transpose(mat4(jointRow(0), jointRow(1), jointRow(2), vec4(0.0, 0.0, 0.0, 1.0)));
  vec3 pos = (skin * vec4(aPos, 1.0)).xyz;
  vec3 normal = mat3(skin) * aNormal;
  vec4 tangent = vec4(mat3(skin) * aTangent.xyz, aTangent.w);
#else
  vec3 pos = aPos;
  vec3 normal = aNormal;
  vec4 tangent = aTangent;
#endif
  vec4 wp = model * vec4(pos, 1.0);
  vWorldPos = wp.xyz;
  // The cofactor matrix keeps normals perpendicular under non-uniform scale;
  // the determinant's sign keeps them outward on mirrored objects (and turns
  // the tangent frame's handedness with them).
  vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
  mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float mirror = sign(dot(c0, cross(c1, c2)));
  vNormal = cof * normal * mirror;
  vTangent = vec4(mat3(model) * tangent.xyz, tangent.w * mirror);
  vUV = aUV;
  vUV2 = aUV2;
  // Interpolated in linear, as light is.
  vColor = vec4(srgbToLinear(aColor.rgb) * srgbToLinear(_Color.rgb), aColor.a * _Color.a);
  gl_Position = uViewProj * wp;
}
)";

// The textures a mesh shader may sample, each with its own transform and UV set.
constexpr const char* kMeshTextures[] = {"_MainTex", "_MetallicRoughnessMap", "_BumpMap", "_OcclusionMap",
                                         "_EmissionMap"};

// Ends with texUV() because the generated sample functions call it. The light arrays hold 8
// entries, the same number as MeshPass::kMaxLights. shadowFactor() never divides by p.w, so
// uShadowMatrix must be affine, and points beyond the map count as lit. With strength 0.8 and a
// quarter of the lookups lit, the factor is 1 - 0.8 x 0.75 = 0.4; halfway through the fade it
// becomes 0.7. texUV() flips v, transforms and flips back: scale 2 without rotation or offset
// takes (0.25, 0.75) to (0.5, 0.5).
const char* kMeshPreludeTop = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUV;
in vec2 vUV2;
in vec4 vColor;
uniform vec4 _EmissionColor;
uniform float _Metallic;
uniform float _Roughness;
uniform float _BumpScale;
uniform float _OcclusionStrength;
uniform float _EmissionStrength;
uniform float _Cutoff;
uniform int _AlphaMode;       // 0 opaque, 1 mask, 2 blend (the pass resolves a material's default)
uniform int uHasBumpMap;
uniform int uMainTexDecode;   // 1: the texture holds sRGB values in linear storage; decode after sampling
uniform int uEmissionMapDecode;
uniform vec3 uCameraPos;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz: position, or the direction towards a directional light; w: type 0, 1, 2
uniform vec4 uLightColor[8];  // rgb: linear colour x intensity; w: range
uniform vec4 uLightSpot[8];   // xyz: spot direction; w: cosine of half the cone
uniform vec3 uAmbient;        // linear
uniform vec3 uEnvZenith;      // the environment metals reflect (linear): the sky's colours, else the ambient
uniform vec3 uEnvHorizon;
uniform vec3 uEnvGround;
uniform int uFogMode;         // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec4 uFogColor;       // linear
uniform vec3 uFogParams;      // start, end, density
uniform int uShadowLight;     // the slot of the light that casts shadows, -1 none
#ifdef CG_SHADOWS
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;   // world to the map: xy and depth from 0 to 1
uniform vec4 uShadowParams;   // strength, a texel of the map, normal offset (world units), 3: soft
uniform vec2 uShadowFade;     // camera distances where shadows begin to fade and where they end
#endif
out vec4 fragColor;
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
const float PI = 3.14159265;
vec3 srgbToLinear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 linearToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 unpremultiply(vec4 c) { return c.a > 0.0 ? c.rgb / c.a : vec3(0.0); }
// A texture's coordinates: scale, rotation and offset as glTF's texture
// transform gives them (about the image's top-left corner), on UV set 0 or 1.
vec2 texUV(vec4 st, float rotation, int set) {
  vec2 uv = set == 1 ? vUV2 : vUV;
  vec2 g = vec2(uv.x, 1.0 - uv.y) * st.xy;
  float c = cos(rotation), s = sin(rotation);
  g = vec2(c * g.x + s * g.y, c * g.y - s * g.x) + st.zw;
  return vec2(g.x, 1.0 - g.y);
}
)";

// baseColor() unpremultiplies before decoding because the sRGB curve is not linear.
// surfaceNormal() takes its derivatives ahead of the branches, since GLSL leaves them undefined in
// non-uniform control flow. reflected() returns early for nl <= 0, which also keeps the visibility
// divisor above zero; alpha must be above zero too, or D becomes 0/0 when nh is 1. Attenuation
// reaches zero exactly at the range: at distance 5 of range 10, f is 0.75 and att 0.5625. A spot
// with edge 0.8 fades in up to a cosine of about 0.84. Linear fog from 10 to 30 keeps 0.75 at
// distance 15.
const char* kMeshPreludeBottom = R"(
// Base colour (texture x vertex colour x _Color), linear, straight alpha.
// Masked materials discard what is below the cutoff here.
vec4 baseColor() {
  vec4 t = sample_MainTex();
  vec3 rgb = unpremultiply(t);
  if (uMainTexDecode == 1) rgb = srgbToLinear(rgb);
  vec4 b = vec4(rgb * vColor.rgb, t.a * vColor.a);
  if (_AlphaMode == 1 && b.a < _Cutoff) discard;
  return b;
}
// The shading normal: the interpolated one, bent by the normal map in the
// mesh's tangent frame (or one made from screen-space derivatives), turned
// towards the viewer on back faces (double-sided materials).
vec3 surfaceNormal() {
  vec3 n = normalize(vNormal);
  vec3 dp1 = dFdx(vWorldPos), dp2 = dFdy(vWorldPos);
  vec2 bumpUV = texUV(_BumpMap_ST, _BumpMap_Rotation, _BumpMap_UV);
  vec2 duv1 = dFdx(bumpUV), duv2 = dFdy(bumpUV);
  if (uHasBumpMap == 1) {
    vec3 t, b;
    if (dot(vTangent.xyz, vTangent.xyz) > 1e-8) {
      t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
      b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
    } else {
      vec3 p2 = cross(dp2, n), p1 = cross(n, dp1);
      t = p2 * duv1.x + p1 * duv2.x;
      b = p2 * duv1.y + p1 * duv2.y;
      float m = max(dot(t, t), dot(b, b));
      float inv = m > 0.0 ? inversesqrt(m) : 0.0;
      t *= inv;
      b *= inv;
    }
    vec3 m = texture(_BumpMap, bumpUV).xyz * 2.0 - 1.0;
    m.xy *= _BumpScale;
    vec3 bent = t * m.x + b * m.y + n * m.z;
    if (dot(bent, bent) > 1e-12) n = normalize(bent);
  }
  return gl_FrontFacing ? n : -n;
}
struct Surface {
  vec3 n;        // unit normal
  vec3 v;        // unit direction towards the eye
  vec3 diffuse;  // diffuse colour
  vec3 f0;       // reflectance at normal incidence
  float alpha;   // roughness squared
};
// One light's reflected share: Lambert diffuse and GGX specular (Smith
// height-correlated visibility, Schlick Fresnel). Light colours count as
// irradiance x pi, so a white light on a white surface facing it gives white.
vec3 reflected(Surface s, vec3 l) {
  float nl = dot(s.n, l);
  if (nl <= 0.0) return vec3(0.0);
  vec3 h = normalize(l + s.v);
  float nv = max(dot(s.n, s.v), 1e-4), nh = max(dot(s.n, h), 0.0), vh = max(dot(s.v, h), 0.0);
  float a2 = s.alpha * s.alpha;
  float d = nh * nh * (a2 - 1.0) + 1.0;
  float D = a2 / (PI * d * d);
  float vis = 0.5 / (nl * sqrt(nv * nv * (1.0 - a2) + a2) + nv * sqrt(nl * nl * (1.0 - a2) + a2));
  vec3 F = s.f0 + (1.0 - s.f0) * pow(1.0 - vh, 5.0);
  return (s.diffuse * (1.0 - F) + PI * D * vis * F) * nl;
}
// Every light of the object (direct light only; ambient() adds the rest).
vec3 lighting(Surface s) {
  vec3 sum = vec3(0.0);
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
    if (i == uShadowLight) att *= shadowFactor(vWorldPos, s.n);
    sum += uLightColor[i].rgb * reflected(s, l) * att;
  }
  return sum;
}
// The sky's colour towards `dir`, blurred towards its average as the surface roughens.
vec3 environment(vec3 dir, float roughness) {
  vec3 sharp = dir.y >= 0.0 ? mix(uEnvHorizon, uEnvZenith, sqrt(dir.y)) : mix(uEnvHorizon, uEnvGround, sqrt(-dir.y));
  vec3 avg = 0.5 * uEnvHorizon + 0.25 * (uEnvZenith + uEnvGround);
  return mix(sharp, avg, roughness);
}
// Ambient diffuse and the environment's reflection (so metals are not black
// where no light shines), scaled by the occlusion.
vec3 ambient(Surface s, float roughness, float occlusion) {
  float nv = max(dot(s.n, s.v), 1e-4);
  // A fitted curve for the split-sum reflectance of a GGX surface.
  vec4 r = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  vec3 spec = environment(reflect(-s.v, s.n), roughness) * (s.f0 * ab.x + ab.y);
  return (uAmbient * s.diffuse + spec) * occlusion;
}
vec3 emission() {
  vec3 e = sample_EmissionMap().rgb;
  if (uEmissionMapDecode == 1) e = srgbToLinear(e);
  return e * srgbToLinear(_EmissionColor.rgb) * _EmissionStrength;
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
// Fog, then the one encoding to sRGB; opaque and masked materials write alpha 1.
vec4 finish(vec3 rgb, float a) {
  rgb = linearToSrgb(mix(uFogColor.rgb, rgb, fogKeep()));
  a = _AlphaMode == 2 ? a : 1.0;
  return vec4(rgb * a, a);
}
)";

// Joins the two halves of the mesh prelude around generated declarations, one group per name in
// kMeshTextures. The order matters because GLSL needs a function declared before its use: the
// sample functions call texUV() from the top half, and baseColor() and emission() in the bottom
// half call the sample functions. The bottom half uses _MainTex, _BumpMap and _EmissionMap by
// name, so dropping one of these from the list stops mesh shaders from compiling.
std::string MeshPrelude() {
  std::string s = kMeshPreludeTop;
  for (const char* t : kMeshTextures) {
    const std::string n = t;
    // For "_MainTex" this declares _MainTex, _MainTex_ST, _MainTex_Rotation and _MainTex_UV, and
    // defines sample_MainTex(). GL starts uniforms at zero, and a zero _ST collapses the whole
    // surface onto one texel, so an untransformed texture still needs (1, 1, 0, 0) set.
    s += "uniform sampler2D " + n + ";\nuniform vec4 " + n + "_ST;\nuniform float " + n + "_Rotation;\nuniform int " +
         n + "_UV;\nvec4 sample" + n + "() { return texture(" + n + ", texUV(" + n + "_ST, " + n + "_Rotation, " + n +
         "_UV)); }\n";
  }
  return s + kMeshPreludeBottom;
}

// The shadow map: depth only, from the light, with the same per-instance matrices.
const char* kShadowCasterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
)" CG_SKINNING_GLSL R"(
uniform mat4 uViewProj;
void main() {
#ifdef CG_SKINNED
  vec4 p = vec4(dot(jointRow(0), vec4(aPos, 1.0)), dot(jointRow(1), vec4(aPos, 1.0)), dot(jointRow(2), vec4(aPos, 1.0)), 1.0);
#else
  vec4 p = vec4(aPos, 1.0);
#endif
  gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * p);
}
)";

// The body is empty because the rasterizer writes depth by itself. Nothing is discarded, so a
// caster drawn with this shadows with its full geometry.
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

// vDir is interpolated across the triangle and not of unit length, so a sky shader that needs a
// direction must normalize it. The three corners are (-1, -1), (3, -1) and (-1, 3), which cover
// the view without vertex attributes; the centre gets uCamForward itself. Depth comes out as
// exactly 1, so the sky passes against a depth buffer cleared to 1 only with a less-or-equal test.
// There are no colour helpers here: the shader's text has to bring its own.
const char* kSkyPrelude = R"(
in vec3 vDir;
uniform vec3 uSunDir;
out vec4 fragColor;
)";

}  // namespace

// Returns a string literal that the caller must not free, in desktop form and without variant
// defines. The sprite case leaves the switch, so the final return also covers a value outside the
// enum.
const char* VertexSource(ShaderKind kind) {
  switch (kind) {
    // Its normals leave unnormalized and the fragment stage normalizes them. For a model scaled by
    // (-1, 1, 1) the cofactor diagonal is (1, -1, -1) and mirror is -1, so the normal (1, 0, 0)
    // becomes (-1, 0, 0), still outward.
    case ShaderKind::Mesh: return kMeshVertex;
    case ShaderKind::Sky: return kSkyVertex;
    case ShaderKind::Sprite: break;
  }
  return kVertex;
}

// Uses the same attribute slots as the mesh stage (0, 5 to 8, 10 and 11), so both can read the
// same vertex layout. The joint block's 384 rows make room for 128 joints at three rows each: row
// 1 of joint 2 is entry 2 x 3 + 1 = 7. Adding 0.5 before the cast rounds the index instead of
// truncating it. The weights are not normalized here, so they must already add up to 1.
const char* ShadowCasterVertex() { return kShadowCasterVertex; }

// Switches on the skinning branches of a vertex source. The define goes after the first line
// because GLSL wants #version ahead of everything but comments and blank space, and it has to come
// before the first #ifdef that tests it. Only the end of the first line is looked for, so this
// works before or after ForTarget.
std::string SkinnedVariant(std::string_view vertex) {
  const size_t eol = vertex.find('\n');
  // A text without a line break has no place for the define and comes back unchanged.
  if (eol == std::string_view::npos) return std::string(vertex);
  return std::string(vertex.substr(0, eol + 1)) + "#define CG_SKINNED 1\n" + std::string(vertex.substr(eol + 1));
}
const char* ShadowCasterFragment() { return kShadowCasterFragment; }

// In a browser build the desktop version line is swapped for GLSL ES 3.00, the language of WebGL
// 2. ES has no default float precision in fragment shaders, hence the precision lines. The first
// line must match exactly, newline included; a text that starts differently passes through as it
// is, as does any text in a native build.
std::string ForTarget(std::string_view source) {
#ifdef __EMSCRIPTEN__
  constexpr std::string_view kDesktop = "#version 330 core\n";
  if (source.substr(0, kDesktop.size()) == kDesktop)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" +
           std::string(source.substr(kDesktop.size()));
#endif
  return std::string(source);
}

// What `variant` means depends on the kind: the masked form for sprites, the shadow-receiving form
// for meshes, and nothing for the sky. The define must precede the prelude, whose #ifdefs test it.
// The result is in desktop form, still to go through ForTarget.
std::string FragmentSource(const Shader& shader, bool variant) {
  std::string s = "#version 330 core\n";
  switch (shader.kind()) {
    case ShaderKind::Sprite:
      if (variant) s += "#define CG_MASKED 1\n";
      s += kPrelude;
      s += shader.fragment();
      // The mask scales all four channels, which keeps a premultiplied colour premultiplied.
      // Coverage 0.25 leaves 0.25 of the colour in mode 1 and 0.75 in mode 2.
      s += "\nvoid main() { fragColor = shade() * maskFactor(); }\n";
      break;
    case ShaderKind::Mesh:
      // This also adds the sampler uShadowMap, of another type than the colour textures. GL
      // refuses to draw when samplers of different types share a texture unit, and they start out
      // on unit 0, so the map needs a unit of its own.
      if (variant) s += "#define CG_SHADOWS 1\n";
      s += MeshPrelude();
      s += shader.fragment();
      // Nothing is applied after shade(), so a mesh shader has to call finish() itself to get fog,
      // the sRGB encoding and premultiplied output. In blend mode an alpha of 0.5 halves the
      // encoded colour; in the other modes alpha becomes 1.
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
