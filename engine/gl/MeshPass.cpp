/*
 * Draws a camera's 3D meshes with instancing: culled, lit by a limited set of lights per object,
 * shadowed by one directional light, with an optional sky. Collect comes first for a camera: it
 * reads the registry's lights and renderers, sorts sub-meshes into opaque, transparent and caster
 * lists, and has buildDraws turn them into draws that index one shared matrix buffer. The draw
 * methods then work from those lists, and DrawShadows must run before the passes that sample its
 * map. The next Collect replaces lists and buffers, so a camera's draws have to be issued before
 * it.
 */
#include "engine/gl/MeshPass.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "engine/gl/Gl.hpp"
#include "engine/gl/ShaderSources.hpp"
#include "engine/render/BoundsUtil.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng::gl {

namespace {

// Queues from here up go to the transparent list, drawn back to front, and cast no shadow; lower
// ones go to the opaque list.
constexpr int kTransparentQueue = 2500;
constexpr int kShadowUnit = GlPrograms::kShadowMapUnit;

// A point is on the inner side when a*x + b*y + c*z + d >= 0. The normal (a, b, c) is not unit
// length, so the value is a scaled distance: good for its sign, not for measuring.
struct Plane {
  float a, b, c, d;
};

// The six planes of the view volume, from the rows of the view-projection matrix.
std::array<Plane, 6> FrustumPlanes(const Matrix4x4& m) {
  std::array<Plane, 6> p{};
  auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  for (int i = 0; i < 3; ++i) {
    const auto& r = i == 0 ? r0 : i == 1 ? r1 : r2;
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. With r3 giving
    // w and r giving x, that is r3 + r >= 0 and r3 - r >= 0, one plane per side.
    p[static_cast<size_t>(2 * i)] = {r3[0] + r[0], r3[1] + r[1], r3[2] + r[2], r3[3] + r[3]};
    p[static_cast<size_t>(2 * i + 1)] = {r3[0] - r[0], r3[1] - r[1], r3[2] - r[2], r3[3] - r[3]};
  }
  return p;
}

// Tests the box corner furthest along each plane's normal. The result is conservative: a box
// beyond a corner of the volume can lie outside without being wholly behind one plane, and then it
// is kept.
bool InFrustum(const std::array<Plane, 6>& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    float d = p.a * b.center.x + p.b * b.center.y + p.c * b.center.z + p.d;
    // The box's reach along the normal, scaled by the normal's length just as d is, so the planes
    // need no normalizing before the comparison.
    float r = std::fabs(p.a) * b.extents.x + std::fabs(p.b) * b.extents.y + std::fabs(p.c) * b.extents.z;
    if (d + r < 0) return false;
  }
  return true;
}

// Determinant of the upper 3 x 3 part. A negative value means the transform mirrors: a scale of
// (-1, 1, 1) gives -1, which turns the triangles' winding round.
float Determinant3(const Matrix4x4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Covers most of what SameState compares. A shared hash is no proof of equal state, so buildDraws
// confirms a match with SameState; a field added here must be compared there too, or equal items
// would land in different groups.
size_t HashOf(const void* a, const void* b, const void* c, uint32_t first, uint32_t tex, bool flip,
              const uint16_t* lights, int n, uint32_t skin) {
  // 64-bit FNV-1a on every target (size_t is 32 bits in the web build).
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(reinterpret_cast<uintptr_t>(a));
  mix(reinterpret_cast<uintptr_t>(b));
  mix(reinterpret_cast<uintptr_t>(c));
  mix(first);
  mix(tex);
  mix(flip);
  mix(skin);
  for (int i = 0; i < n; ++i) mix(lights[i]);
  // Folds the upper half into the lower, so a 32-bit size_t still depends on all 64 bits.
  return static_cast<size_t>(h ^ (h >> 32));
}

// World to clip space of the light's view: an orthographic box around the
// sphere that holds the camera's view out to `distance`. A sphere does not
// change as the camera turns and its centre moves in whole texels of the map,
// so shadow edges stay put instead of crawling as the camera moves.
struct ShadowFit {
  Matrix4x4 viewProj;
  float texel;  // world units per texel of the map
};

ShadowFit FitShadow(const Camera& cam, Vector3 towardsLight, float distance, int size) {
  const Transform& t = cam.transform();
  const float n = std::max(cam.nearClipPlane, 0.01f);
  // Keeps the far end at least 0.01 beyond the near one, even with a tiny shadow distance, so the
  // depth range cannot collapse or turn negative.
  const float f = std::max(std::min(cam.farClipPlane, distance), n + 0.01f);
  float z0, r;
  if (cam.orthographic) {
    const float hh = cam.orthographicSize, hw = hh * cam.aspect(), hd = (f - n) * 0.5f;
    z0 = (n + f) * 0.5f;
    // Half the diagonal of the view box. Half width 10, half height 5 and half depth 10 give
    // sqrt(100 + 25 + 100) = 15.
    r = std::sqrt(hw * hw + hh * hh + hd * hd);
  } else {
    const float ty = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * math::Deg2Rad);
    const float tx = ty * cam.aspect(), k2 = tx * tx + ty * ty;
    // The centre on the view axis that is as far from the near corners as from the far ones.
    z0 = 0.5f * (n + f) * (1 + k2);
    // In a wide view that centre falls behind the far plane; the smallest sphere is then the one
    // around the far rectangle. With 90 degrees, aspect 1, n = 1 and f = 50, k2 is 2 and z0 would
    // be 76.5, so z0 becomes 50 and r about 70.7.
    if (z0 >= f) {
      z0 = f;
      r = f * std::sqrt(k2);
    } else {
      r = std::sqrt((f - z0) * (f - z0) + f * f * k2);
    }
  }
  const Vector3 centre = t.position() + t.forward() * z0;
  const Vector3 d = (towardsLight * -1.0f).normalized();
  // The cross product with an almost parallel vector is close to zero and has no usable direction,
  // so a light pointing nearly straight up or down starts from the x axis instead.
  const Vector3 up0 = std::fabs(d.y) < 0.99f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
  const Vector3 right = Vector3::Cross(up0, d).normalized();
  const Vector3 up = Vector3::Cross(d, right);
  const float texel = 2 * r / static_cast<float>(size);
  // Snaps the centre to the texel grid along the light's own axes. With texels of 0.1 units, 12.37
  // becomes 12.3 and stays there until the camera has moved into the next texel. The depth axis
  // needs no snapping.
  const float cx = std::floor(Vector3::Dot(centre, right) / texel) * texel;
  const float cy = std::floor(Vector3::Dot(centre, up) / texel) * texel;
  const float cz = Vector3::Dot(centre, d);
  // Casters between the light and the view reach further back than the sphere.
  const float zNear = cz - r - std::max(r, 50.0f), zFar = cz + r;
  Matrix4x4 m;
  // Each row maps its axis to -1..1: x is (dot(p, right) - cx) / r, and depth runs from -1 at
  // zNear to 1 at zFar. The fourth row stays as Matrix4x4 was constructed and has to be 0, 0, 0,
  // 1.
  const Vector3 rows[3] = {right * (1 / r), up * (1 / r), d * (2 / (zFar - zNear))};
  const float offs[3] = {-cx / r, -cy / r, -(zFar + zNear) / (zFar - zNear)};
  for (int i = 0; i < 3; ++i) {
    m.at(i, 0) = rows[i].x, m.at(i, 1) = rows[i].y, m.at(i, 2) = rows[i].z, m.at(i, 3) = offs[i];
  }
  return {m, texel};
}

}  // namespace

// The constructor of meshes_ needs the instance buffer's name, so the buffer is made inside the
// initializer list. Keep instanceVbo_ declared before meshes_: a default initializer running later
// would overwrite the name.
MeshPass::MeshPass(GlPrograms& programs, GlTextures& textures)
    : programs_(programs), textures_(textures), meshes_([this] {
        glGenBuffers(1, &instanceVbo_);
        return instanceVbo_;
      }()) {
  glGenVertexArrays(1, &skyVao_);
  // Palettes start at multiples of the buffer offset alignment.
  GLint align = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
  const size_t alignFloats = static_cast<size_t>(std::max(align, 4)) / sizeof(float);
  // Rounds the size of one palette up to the alignment. At 256 bytes, or 64 floats, a palette of
  // 100 floats would take 128. The max above keeps alignFloats at 1 or more, so the division is
  // sound.
  paletteFloats_ = (static_cast<size_t>(kJointRows) * 4 + alignFloats - 1) / alignFloats * alignFloats;
}

// The shadow objects and the joint buffer are made on first use and may not exist; the instance
// buffer and the sky's vertex array date from the constructor. The GL context must still be
// current here.
MeshPass::~MeshPass() {
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (casterProgram_) glDeleteProgram(casterProgram_->id);
  if (skinnedCasterProgram_) glDeleteProgram(skinnedCasterProgram_->id);
  if (jointsUbo_) glDeleteBuffers(1, &jointsUbo_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &skyVao_);
}

// Two items may share an instanced draw when this holds. Matrix and depth are left out because
// they may differ per instance. A bent renderer has a palette index of its own, so it does not
// merge with other renderers. The light lists compare element by element because chooseLights
// leaves them sorted.
bool MeshPass::SameState(const Item& a, const Item& b) {
  return a.program == b.program && a.material == b.material && a.mesh == b.mesh && a.first == b.first &&
         a.count == b.count && a.state == b.state && a.flip == b.flip && a.skin == b.skin &&
         a.lightCount == b.lightCount &&
         std::equal(a.lights.begin(), a.lights.begin() + a.lightCount, b.lights.begin());
}

// Packs the enabled lights into the layout the shaders receive. Items refer to lights by their
// index in lights_, so the list must stay as it is until the camera's draws are done.
void MeshPass::gatherLights(const Camera&) {
  lights_.clear();
  auto* reg = RenderRegistry::Find();
  if (!reg) return;
  for (Light* l : reg->lights()) {
    if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
    const Transform& t = l->transform();
    FrameLight f{};
    Vector3 fwd = t.forward();
    Vector3 p = t.position();
    float type = static_cast<float>(static_cast<int>(l->lightType));
    if (l->lightType == LightType::Directional) {
      // For a directional light pos holds the direction towards the light, not a position.
      // FitShadow and the sky's sun rely on that sign.
      f.pos[0] = -fwd.x, f.pos[1] = -fwd.y, f.pos[2] = -fwd.z;
    } else {
      f.pos[0] = p.x, f.pos[1] = p.y, f.pos[2] = p.z;
    }
    // The rest of the pass recognizes a directional light by 0 in this slot, so
    // LightType::Directional has to keep that value.
    f.pos[3] = type;
    const Color lc = SrgbToLinear(l->color);
    f.color[0] = lc.r * l->intensity, f.color[1] = lc.g * l->intensity;
    f.color[2] = lc.b * l->intensity, f.color[3] = std::max(l->range, 0.0f);
    f.spot[0] = fwd.x, f.spot[1] = fwd.y, f.spot[2] = fwd.z;
    // Cosine of half the cone angle, which can be compared with a dot product directly: a
    // spotAngle of 60 degrees stores cos 30, about 0.866.
    f.spot[3] = std::cos(std::clamp(l->spotAngle, 0.0f, 179.0f) * 0.5f * math::Deg2Rad);
    // Used for ranking lights and for dropping black ones, not for shading, so the colour as
    // authored will do: (0.5, 0.2, 0.1) at intensity 2 has strength 1.
    f.strength = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
    f.shadows = static_cast<uint8_t>(l->shadows);
    if (f.strength <= 0) continue;
    lights_.push_back(f);
  }
  stats_.lights = static_cast<int>(lights_.size());
}

// Directional lights first (they reach everything), then point and spot
// lights that reach the object's bounds, brightest at the object first.
void MeshPass::chooseLights(const Vector3& c, float radius, Item& it) const {
  // The scores run parallel to it.lights, highest first, while the best kMaxLights are picked by
  // insertion.
  float score[kMaxLights];
  int n = 0;
  // Light indices are stored in 16 bits, which bounds the loop.
  for (size_t i = 0; i < lights_.size() && i < 0xffff; ++i) {
    const FrameLight& l = lights_[i];
    float s;
    if (l.pos[3] == 0) {
      // Large enough to rank before the point and spot lights, whose score is at most their
      // strength.
      s = 1e20f + l.strength;
    } else {
      float dx = l.pos[0] - c.x, dy = l.pos[1] - c.y, dz = l.pos[2] - c.z;
      // Distance to the bounding sphere, 0 inside it. A light 5 units from the centre of an object
      // of radius 2 is 3 away: a range of 2.5 drops it, a range of 4 keeps it with strength / 10.
      float d = std::max(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) - radius);
      if (d > l.color[3]) continue;
      s = l.strength / (1 + d * d);
    }
    // While there is room the light takes a new slot. Once full, it must beat the weakest entry,
    // and it takes that one's place before moving up; on a tie the earlier light stays.
    int at = n < kMaxLights ? n++ : kMaxLights;
    if (at == kMaxLights) {
      if (s <= score[kMaxLights - 1]) continue;
      at = kMaxLights - 1;
    }
    while (at > 0 && score[at - 1] < s) {
      score[at] = score[at - 1];
      it.lights[static_cast<size_t>(at)] = it.lights[static_cast<size_t>(at - 1)];
      --at;
    }
    score[at] = s;
    it.lights[static_cast<size_t>(at)] = static_cast<uint16_t>(i);
  }
  it.lightCount = static_cast<uint8_t>(n);
  // One order for one set, so equal sets batch together.
  std::sort(it.lights.begin(), it.lights.begin() + n);
}

// Resolves a material once per Collect and returns its index in states_. The map stores the index
// the new entry is about to get, so exactly one push_back has to follow each insertion. A null
// material is a valid key and gets the Standard shader.
uint32_t MeshPass::stateOf(const Material* m) {
  auto [at, added] = stateOf_.try_emplace(m, static_cast<uint32_t>(states_.size()));
  if (!added) return at->second;
  MaterialState st;
  const Shader* sh = m ? m->shader() : nullptr;
  st.skip = m && sh && sh->DrawsNothing(*m);
  st.program = &programs_.Get(m ? std::string_view(m->shaderName()) : std::string_view("Standard"), false,
                               ShaderKind::Mesh);
  // A material that names no alpha mode blends when it is queued as transparent.
  const int queued = m && m->renderQueue >= 0 ? m->renderQueue : sh ? sh->renderQueue() : 2000;
  const bool namesMode = m && m->HasProperty("_AlphaMode");
  // A named mode wins over the queue. Without one, a queue of 3000 gives mode 2 and a queue of
  // 2000 gives mode 0.
  st.alphaMode = namesMode ? std::clamp(m->GetInt("_AlphaMode"), 0, 2) : queued >= kTransparentQueue ? 2 : 0;
  // A blending material without a queue of its own moves to 3000, even if its shader says 2000;
  // otherwise it would be drawn among the opaque items, unsorted. A queue set on the material is
  // respected.
  st.queue = namesMode && st.alphaMode == 2 && !(m->renderQueue >= 0) ? 3000 : queued;
  st.cull = !(m && m->HasProperty("_Cull") && m->GetInt("_Cull") == 0);
  const Texture* maps[kMaps];
  for (int i = 0; i < kMaps; ++i) {
    maps[i] = m ? m->GetTexture(i == 0 ? "_MainTex" : kMeshMaps[i - 1]) : nullptr;
    // White stands in for a missing map, so every sampler has a texture bound. Get may upload and
    // bind here, which is why this happens before drawing begins.
    st.textures[i] = maps[i] ? textures_.Get(*maps[i]) : textures_.White();
  }
  const Texture* emission = maps[kMaps - 1];
  // Set for a map that is not stored as sRGB: sampling it returns the encoded values, while sRGB
  // storage already yields linear ones.
  st.decode[0] = maps[0] && !maps[0]->sRGB;
  st.decode[1] = emission && !emission->sRGB;
  st.bump = maps[2] != nullptr;  // kMeshMaps[1], the normal map
  states_.push_back(st);
  return at->second;
}

// Picks the strongest directional light that casts shadows and prepares its matrices and
// parameters. shadowLight_ stays -1 if there is none, and the rest of the pass takes that as
// shadows being off.
void MeshPass::chooseShadowLight(const Camera& cam, const RenderSettings& s) {
  shadowLight_ = -1;
  if (!s.shadows || s.shadowStrength <= 0) return;
  float best = 0;
  for (size_t i = 0; i < lights_.size(); ++i) {
    const FrameLight& l = lights_[i];
    if (l.pos[3] == 0 && l.shadows != static_cast<uint8_t>(LightShadows::None) && l.strength > best)
      best = l.strength, shadowLight_ = static_cast<int>(i);
  }
  if (shadowLight_ < 0) return;
  const FrameLight& l = lights_[static_cast<size_t>(shadowLight_)];
  const ShadowFit fit = FitShadow(cam, {l.pos[0], l.pos[1], l.pos[2]}, s.shadowDistance, kShadowMapSize);
  shadowViewProj_ = fit.viewProj;
  Matrix4x4 toMap;  // clip space to 0..1
  // Halves and shifts each axis, so -1 becomes 0 and 1 becomes 1. This gives map coordinates and a
  // depth that compares directly with the stored one.
  for (int i = 0; i < 3; ++i) toMap.at(i, i) = 0.5f, toMap.at(i, 3) = 0.5f;
  shadowMatrix_ = toMap * fit.viewProj;
  const bool soft = l.shadows == static_cast<uint8_t>(LightShadows::Soft);
  shadowParams_[0] = s.shadowStrength;
  shadowParams_[1] = 1.0f / kShadowMapSize;
  // About the filter's reach: the texels a lookup blends must lie in front of the surface.
  shadowParams_[2] = fit.texel * (soft ? 2.0f : 1.5f);
  shadowParams_[3] = soft ? 3.0f : 1.0f;
  // Start and end of the fade: a shadow distance of 40 gives 34 and 40.
  shadowFade_[0] = s.shadowDistance * 0.85f, shadowFade_[1] = s.shadowDistance;
}

// Builds everything the draw methods need for one camera. Lights and the shadow fit come before
// the renderers, because light choice and caster culling depend on them.
void MeshPass::Collect(const Camera& cam, const Matrix4x4& viewProj, const RenderSettings* rs) {
  opaque_.clear();
  transparent_.clear();
  matrices_.clear();
  stateOf_.clear();
  states_.clear();
  viewProj_ = viewProj;
  const Transform& ct = cam.transform();
  cameraPos_ = ct.position();
  const Vector3 fwd = ct.forward();
  static const RenderSettings kDefaults;
  const RenderSettings& s = rs ? *rs : kDefaults;
  // Scene colours are sRGB-encoded; lit 3D works in linear.
  const Color amb = SrgbToLinear(s.ambientLight), fog = SrgbToLinear(s.fogColor);
  ambient_[0] = amb.r, ambient_[1] = amb.g, ambient_[2] = amb.b;
  fogMode_ = s.fog ? static_cast<int>(s.fogMode) : 0;
  fogColor_[0] = fog.r, fogColor_[1] = fog.g, fogColor_[2] = fog.b, fogColor_[3] = fog.a;
  fogParams_[0] = s.fogStartDistance, fogParams_[1] = s.fogEndDistance, fogParams_[2] = s.fogDensity;
  // A plain pointer, so the settings must keep the skybox alive until DrawSky has run.
  sky_ = s.skybox.get();
  // What metals reflect: the sky's colours (a material's own, else its
  // shader's defaults), or the ambient colour all round without a sky.
  const Shader* skyShader = sky_ ? sky_->shader() : nullptr;
  const char* envNames[3] = {"_ZenithColor", "_HorizonColor", "_GroundColor"};
  for (int k = 0; k < 3; ++k) {
    // Starts from the encoded ambient colour, not from amb: the conversion below applies to
    // whichever source is picked, and amb would be converted twice.
    Color c = s.ambientLight;
    if (sky_ && sky_->HasProperty(envNames[k])) {
      c = sky_->GetColor(envNames[k]);
    } else if (skyShader) {
      for (const ShaderProperty& p : skyShader->properties())
        if (p.name == envNames[k]) c = p.value;
    }
    c = SrgbToLinear(c);
    env_[k][0] = c.r, env_[k][1] = c.g, env_[k][2] = c.b;
  }
  casters_.clear();
  shadowDraws_.clear();
  jointRows_.clear();
  gatherLights(cam);
  chooseShadowLight(cam, s);

  auto* reg = RenderRegistry::Find();
  if (!reg) return;
  const auto planes = FrustumPlanes(viewProj);
  const bool shadows = shadowLight_ >= 0;
  // Without a shadow light this matrix is left over from earlier, but the planes are then not
  // consulted, since casts tests shadows first.
  const auto casterPlanes = FrustumPlanes(shadowViewProj_);
  // Per-material lookups once per frame: neighbouring items mostly share one.
  const Material* lastMat = reinterpret_cast<const Material*>(1);
  uint32_t state = 0;
  for (const Renderer* mr : reg->renderers()) {
    if (!mr->isActiveAndEnabled()) continue;
    if (!(cam.cullingMask & (1 << (mr->gameObject().layer() & 31)))) continue;
    const Mesh* mesh = mr->mesh();
    if (!mesh) continue;
    const Matrix4x4 m = mr->transform().localToWorldMatrix();
    const SkinnedMeshRenderer* sk = mr->skinned();
    const Bounds wb = sk ? sk->bounds() : WorldBounds(m, mesh->bounds());
    const bool visible = InFrustum(planes, wb);
    // A renderer outside the view can still throw a shadow into it, so it is tested against the
    // light's box as well.
    const bool casts = shadows && mr->castsShadows() && InFrustum(casterPlanes, wb);
    if (!visible && !casts) continue;
    const GpuMesh* gm = meshes_.Get(*mesh);
    if (!gm) continue;
    uint16_t skin = kNoSkin;
    if (sk && gm->skinVbo && jointRows_.size() / paletteFloats_ < kNoSkin) {  // past 65,535 in a frame: unbent
      // Three rows of each joint matrix, the matrices relative to the object.
      skin = static_cast<uint16_t>(jointRows_.size() / paletteFloats_);
      jointRows_.resize(jointRows_.size() + paletteFloats_, 0.0f);
      // Taken after the resize, which may move the buffer.
      float* rows = &jointRows_[size_t{skin} * paletteFloats_];
      for (const Matrix4x4& j : sk->jointMatrices()) {
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c) rows[r * 4 + c] = j.at(r, c);
        rows += 12;
      }
    }
    const bool receives = shadows && mr->receivesShadows();
    Item base{};
    base.mesh = gm;
    base.flip = Determinant3(m) < 0;
    // Distance along the view direction, not to the camera's position: an object 10 ahead and 5 to
    // the side has depth 10.
    base.depth = Vector3::Dot(wb.center - cameraPos_, fwd);
    base.matrix = static_cast<uint32_t>(matrices_.size());
    base.skin = skin;
    if (visible) chooseLights(wb.center, wb.extents.magnitude(), base);
    // One matrix per renderer; its sub-meshes and caster entries share the index stored in
    // base.matrix.
    matrices_.push_back(m);
    const int subs = mesh->subMeshCount();
    for (int i = 0; i < subs; ++i) {
      const SubMesh sm = mesh->subMesh(i);
      if (sm.indexCount == 0) continue;
      const Material* mat = mr->sharedMaterialAt(i);
      if (mat != lastMat) {
        lastMat = mat;
        state = stateOf(mat);
      }
      // The reference holds until the next stateOf call, which may grow states_ and move its
      // elements.
      MaterialState& ms = states_[state];
      if (ms.skip) continue;
      if (casts && ms.queue < kTransparentQueue)
        casters_.push_back({gm, sm.indexStart, sm.indexCount, base.matrix, skin});
      // Placed after the caster entry, so an off-screen object still reaches the shadow map.
      if (!visible) continue;
      Item it = base;
      it.program = ms.program;
      const bool shadowed = receives && shadows;
      const std::string_view shaderName = mat ? std::string_view(mat->shaderName()) : std::string_view("Standard");
      if (skin != kNoSkin) {  // the skinning variants, made on first use
        const Program*& p = ms.skinned[shadowed];
        if (!p) p = &programs_.Get(shaderName, shadowed, ShaderKind::Mesh, true);
        it.program = p;
      } else if (shadowed) {  // the same shader sampling the shadow map, made on first use
        if (!ms.shadowed) ms.shadowed = &programs_.Get(shaderName, true, ShaderKind::Mesh);
        it.program = ms.shadowed;
      }
      it.material = mat;
      it.state = state;
      it.first = sm.indexStart;
      it.count = sm.indexCount;
      (ms.queue >= kTransparentQueue ? transparent_ : opaque_).push_back(it);
    }
  }
  // Front to back lets the depth test reject hidden pixels before they are shaded. Stable sorting
  // keeps items of equal depth in registry order, so their order does not depend on the sort.
  std::stable_sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.depth > b.depth; });
  buildDraws();
}

// Turns the sorted lists into draws and fills the instance buffer in three stretches: opaque,
// transparent, casters. The counter at runs through all three, counted in matrices, and must stay
// in step with what is written.
void MeshPass::buildDraws() {
  opaqueDraws_.clear();
  transparentDraws_.clear();
  instanceData_.clear();
  auto put = [&](const Item& it) {
    const float* src = matrices_[it.matrix].m;
    instanceData_.insert(instanceData_.end(), src, src + 16);
  };
  // Opaque: group equal state wherever it is; groups in order of their nearest item.
  std::vector<uint32_t> groupOf(opaque_.size());
  std::vector<uint32_t> groupFirst, groupCount;
  std::unordered_multimap<size_t, uint32_t> byHash;
  byHash.reserve(opaque_.size());
  for (uint32_t i = 0; i < opaque_.size(); ++i) {
    const Item& it = opaque_[i];
    size_t h = HashOf(it.program, it.material, it.mesh, it.first, it.state, it.flip, it.lights.data(), it.lightCount,
                      it.skin);
    uint32_t g = UINT32_MAX;
    // Different states can share a hash, so all candidates are checked against the first item of
    // their group.
    auto [lo, hi] = byHash.equal_range(h);
    for (auto k = lo; k != hi; ++k)
      if (SameState(opaque_[groupFirst[k->second]], it)) {
        g = k->second;
        break;
      }
    if (g == UINT32_MAX) {
      g = static_cast<uint32_t>(groupFirst.size());
      groupFirst.push_back(i);
      groupCount.push_back(0);
      byHash.emplace(h, g);
    }
    groupOf[i] = g;
    ++groupCount[g];
  }
  // Counting sort by group. For the sequence A B A C the counts are 2, 1, 1 and the starts 0, 2,
  // 3; the matrices end up as A A B C, and the transparent stretch begins at 4.
  std::vector<uint32_t> start(groupFirst.size());
  uint32_t at = 0;
  for (size_t g = 0; g < groupFirst.size(); ++g) {
    start[g] = at;
    opaqueDraws_.push_back({groupFirst[g], at, groupCount[g]});
    at += groupCount[g];
  }
  instanceData_.resize(static_cast<size_t>(at) * 16);
  std::vector<uint32_t> fill = start;
  for (uint32_t i = 0; i < opaque_.size(); ++i) {
    const float* src = matrices_[opaque_[i].matrix].m;
    std::memcpy(&instanceData_[static_cast<size_t>(fill[groupOf[i]]++) * 16], src, 16 * sizeof(float));
  }
  // Transparent: strictly back to front, merging only neighbours.
  for (uint32_t i = 0; i < transparent_.size(); ++i) {
    // For A B A this makes three draws: joining the two A items would put one on the wrong side of
    // B and change the blended result.
    if (!transparentDraws_.empty() && SameState(transparent_[transparentDraws_.back().item], transparent_[i])) {
      ++transparentDraws_.back().instances;
    } else {
      transparentDraws_.push_back({i, at, 1});
    }
    put(transparent_[i]);
    ++at;
  }
  // Shadow casters: one instanced call per sub-mesh, whatever the material.
  shadowDraws_.clear();
  // Equal casters become neighbours, so comparing with the last draw is enough to merge them.
  // Palette indices are below kNoSkin, so bent casters come first and the rest follow in one run.
  std::sort(casters_.begin(), casters_.end(), [](const Caster& a, const Caster& b) {
    return std::tie(a.skin, a.mesh, a.first, a.count) < std::tie(b.skin, b.mesh, b.first, b.count);
  });
  for (uint32_t i = 0; i < casters_.size(); ++i) {
    const Caster& c = casters_[i];
    if (!shadowDraws_.empty()) {
      const Caster& head = casters_[shadowDraws_.back().item];
      if (head.mesh == c.mesh && head.first == c.first && head.count == c.count && head.skin == c.skin) {
        ++shadowDraws_.back().instances;
      } else {
        shadowDraws_.push_back({i, at, 1});
      }
    } else {
      shadowDraws_.push_back({i, at, 1});
    }
    const float* src = matrices_[c.matrix].m;
    instanceData_.insert(instanceData_.end(), src, src + 16);
    ++at;
  }
  if (!instanceData_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Replaces the whole buffer but keeps its name, which the meshes were given at construction.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                 GL_STREAM_DRAW);
  }
  // Palette numbers start again at 0 with each Collect, so the remembered one says nothing about
  // the new data and the next bent draw has to bind afresh.
  boundSkin_ = kNoSkin;
  if (!jointRows_.empty()) {
    if (!jointsUbo_) glGenBuffers(1, &jointsUbo_);
    glBindBuffer(GL_UNIFORM_BUFFER, jointsUbo_);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(jointRows_.size() * sizeof(float)), jointRows_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
  }
}

// Points the joint block at one palette. Items without a palette leave the binding alone, since
// their programs are not the skinning variants. The offset is valid because paletteFloats_ is a
// multiple of the required alignment.
void MeshPass::bindSkin(uint16_t skin) {
  if (skin == kNoSkin || skin == boundSkin_) return;
  boundSkin_ = skin;
  glBindBufferRange(GL_UNIFORM_BUFFER, kJointsBinding, jointsUbo_,
                    static_cast<GLintptr>(size_t{skin} * paletteFloats_ * sizeof(float)),
                    static_cast<GLsizeiptr>(kJointRows * 4 * sizeof(float)));
}

// Makes the map and the caster programs on first use, so a scene without shadows does not pay for
// them. It leaves the shadow framebuffer bound.
void MeshPass::ensureShadowMap() {
  if (shadowFbo_) return;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize);
  // Compared lookups, filtered: each one blends the four nearest results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A lookup returns the result of comparing a reference depth with the stored one: 1 where the
  // reference is no further from the light, 0 where something nearer was drawn.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so drawing and reading colour are switched off. The setting
  // belongs to the framebuffer object and is needed once.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  casterProgram_ = GlPrograms::Link("shadow casters", ShadowCasterVertex(), ShadowCasterFragment());
  skinnedCasterProgram_ =
      GlPrograms::Link("skinned shadow casters", SkinnedVariant(ShadowCasterVertex()), ShadowCasterFragment());
}

// Renders the casters' depth from the light. The shadow framebuffer and its viewport stay set, so
// the caller must restore its own target before drawing the camera.
void MeshPass::DrawShadows() {
  if (shadowLight_ < 0) return;
  ensureShadowMap();
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  // glClear obeys the scissor box and the depth mask; either could leave depths of an earlier
  // camera in the map.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  stats_.shadowCasters = 0;
  // The clear has happened by now: with no casters the map must still read as unshadowed, because
  // receiving meshes sample it.
  if (shadowDraws_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both faces cast, so open meshes (planes, quads) do too; the slope term
  // keeps faces steep to the light from shadowing themselves.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  // The plain program comes last and so stays current, which is what skinnedProgram = false below
  // assumes. Swapping the two would draw the first casters with the wrong program.
  for (const Program* p : {skinnedCasterProgram_.get(), casterProgram_.get()}) {
    glUseProgram(p->id);
    if (auto* u = p->find("uViewProj")) glUniformMatrix4fv(u->location, 1, GL_FALSE, shadowViewProj_.m);
  }
  const GpuMesh* mesh = nullptr;
  bool skinnedProgram = false;
  for (const Draw& d : shadowDraws_) {
    const Caster& c = casters_[d.item];
    if ((c.skin != kNoSkin) != skinnedProgram) {
      skinnedProgram = c.skin != kNoSkin;
      glUseProgram((skinnedProgram ? skinnedCasterProgram_ : casterProgram_)->id);
    }
    bindSkin(c.skin);
    if (c.mesh != mesh) {
      mesh = c.mesh;
      glBindVertexArray(mesh->vao);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // OpenGL 3.3 has no base instance for draws, so the instance attributes are moved to the
    // draw's first matrix. The mesh's vertex array and the instance buffer must be bound at this
    // point.
    GlMeshes::SetInstanceOffset(d.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(c.first) * sizeof(uint32_t)),
                            static_cast<GLsizei>(d.instances));
    ++stats_.drawCalls;
    stats_.shadowCasters += static_cast<int>(d.instances);
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
}

// Uniforms belong to a program, so drawList calls this at each program switch. A program lacking
// one of them simply skips it.
void MeshPass::uploadFrameUniforms(const Program& p) {
  if (auto* u = p.find("uViewProj")) glUniformMatrix4fv(u->location, 1, GL_FALSE, viewProj_.m);
  if (auto* u = p.find("uCameraPos")) glUniform3f(u->location, cameraPos_.x, cameraPos_.y, cameraPos_.z);
  if (auto* u = p.find("uAmbient")) glUniform3fv(u->location, 1, ambient_);
  if (auto* u = p.find("uEnvZenith")) glUniform3fv(u->location, 1, env_[0]);
  if (auto* u = p.find("uEnvHorizon")) glUniform3fv(u->location, 1, env_[1]);
  if (auto* u = p.find("uEnvGround")) glUniform3fv(u->location, 1, env_[2]);
  if (auto* u = p.find("uFogMode")) glUniform1i(u->location, fogMode_);
  if (auto* u = p.find("uFogColor")) glUniform4fv(u->location, 1, fogColor_);
  if (auto* u = p.find("uFogParams")) glUniform3fv(u->location, 1, fogParams_);
  if (auto* u = p.find("uShadowMatrix")) glUniformMatrix4fv(u->location, 1, GL_FALSE, shadowMatrix_.m);
  if (auto* u = p.find("uShadowParams")) glUniform4fv(u->location, 1, shadowParams_);
  if (auto* u = p.find("uShadowFade")) glUniform2fv(u->location, 1, shadowFade_);
}

// Plays one list back, changing GL state where it differs from the previous draw. The local
// variables mirror what GL holds, so they must start out matching the state set up here.
void MeshPass::drawList(const std::vector<Draw>& draws, bool transparent) {
  if (draws.empty()) return;
  const std::vector<Item>& items = transparent ? transparent_ : opaque_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Transparent surfaces are tested against the opaque depth but do not write their own, so they
  // cannot hide one another.
  glDepthMask(transparent ? GL_FALSE : GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  if (transparent) {
    glEnable(GL_BLEND);
    // Blending for premultiplied colour: the source is added as it is, and the target is dimmed by
    // the source's alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  if (shadowLight_ >= 0) {
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
  }
  glActiveTexture(GL_TEXTURE0);
  const Program* prog = nullptr;
  const Material* mat = nullptr;
  uint64_t matRev = 0;
  const GpuMesh* mesh = nullptr;
  unsigned tex[kMaps];
  // Not a name any texture here has, so the first draw binds all its maps.
  std::fill(tex, tex + kMaps, ~0u);
  bool cull = true;
  const Item* lit = nullptr;  // whose lights the program holds
  bool flip = false;
  float pos[kMaxLights * 4], col[kMaxLights * 4], spot[kMaxLights * 4];
  for (const Draw& d : draws) {
    const Item& it = items[d.item];
    bool newProgram = it.program != prog;
    if (newProgram) {
      prog = it.program;
      glUseProgram(prog->id);
      uploadFrameUniforms(*prog);
      // The new program does not hold the light values sent to the previous one, so they are sent
      // again.
      lit = nullptr;
    }
    uint64_t rev = it.material ? it.material->revision() : 0;
    const MaterialState& ms = states_[it.state];
    // Material values are uniforms too, so a new program needs them again even for the same
    // material; the revision catches a material whose values changed.
    if (newProgram || it.material != mat || rev != matRev) {
      GlPrograms::ApplyMaterial(*prog, it.material);
      GlPrograms::SetInt(*prog, "_AlphaMode", ms.alphaMode);
      GlPrograms::SetInt(*prog, "uHasBumpMap", ms.bump);
      GlPrograms::SetInt(*prog, "uMainTexDecode", ms.decode[0]);
      GlPrograms::SetInt(*prog, "uEmissionMapDecode", ms.decode[1]);
      mat = it.material;
      matRev = rev;
    }
    if (!lit || lit->lightCount != it.lightCount ||
        !std::equal(it.lights.begin(), it.lights.begin() + it.lightCount, lit->lights.begin())) {
      for (int i = 0; i < it.lightCount; ++i) {
        const FrameLight& l = lights_[it.lights[static_cast<size_t>(i)]];
        std::memcpy(pos + i * 4, l.pos, sizeof l.pos);
        std::memcpy(col + i * 4, l.color, sizeof l.color);
        std::memcpy(spot + i * 4, l.spot, sizeof l.spot);
      }
      if (auto* u = prog->find("uLightCount")) glUniform1i(u->location, it.lightCount);
      if (auto* u = prog->find("uShadowLight")) {
        // Position of the shadow light within this item's own list: with lights 2, 5, 7 and shadow
        // light 5 the slot is 1. It is -1 when that light was not chosen or there is none.
        int slot = -1;
        for (int i = 0; i < it.lightCount; ++i)
          if (it.lights[static_cast<size_t>(i)] == shadowLight_) slot = i;
        glUniform1i(u->location, slot);
      }
      if (it.lightCount > 0) {
        if (auto* u = prog->find("uLightPos")) glUniform4fv(u->location, it.lightCount, pos);
        if (auto* u = prog->find("uLightColor")) glUniform4fv(u->location, it.lightCount, col);
        if (auto* u = prog->find("uLightSpot")) glUniform4fv(u->location, it.lightCount, spot);
      }
      lit = &it;
    }
    for (int k = 0; k < kMaps; ++k)
      if (ms.textures[k] != tex[k]) {
        tex[k] = ms.textures[k];
        // Map 0 goes to unit 0, map 1 to unit 2, map 2 to unit 3.
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + (k == 0 ? 0 : k + 1)));  // unit 1 is the mask's
        glBindTexture(GL_TEXTURE_2D, tex[k]);
      }
    if (ms.cull != cull) {
      cull = ms.cull;
      if (cull)
        glEnable(GL_CULL_FACE);
      else
        glDisable(GL_CULL_FACE);
    }
    if (it.flip != flip) {
      flip = it.flip;
      // A mirrored transform reverses the winding, so the front-face rule is reversed with it;
      // otherwise culling would remove the visible side.
      glFrontFace(flip ? GL_CCW : GL_CW);
    }
    if (it.mesh != mesh) {
      mesh = it.mesh;
      glBindVertexArray(mesh->vao);
    }
    bindSkin(it.skin);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    GlMeshes::SetInstanceOffset(d.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(it.count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(it.first) * sizeof(uint32_t)),
                            static_cast<GLsizei>(d.instances));
    ++stats_.drawCalls;
    stats_.meshes += static_cast<int>(d.instances);
  }
  // Puts back blending without depth or culling for what is drawn next. The depth mask matters
  // especially: with it off, a later depth clear would do nothing.
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void MeshPass::DrawOpaque() { drawList(opaqueDraws_, false); }
void MeshPass::DrawTransparent() { drawList(transparentDraws_, true); }

// Fills the background with one triangle. The depth test is on and depth writes are off, so it
// respects the meshes already drawn and leaves their depth as it was.
void MeshPass::DrawSky(const Camera& cam) {
  if (!sky_) return;
  const Program& p = programs_.Get(sky_->shaderName(), false, ShaderKind::Sky);
  glUseProgram(p.id);
  GlPrograms::ApplyMaterial(p, sky_);
  const Transform& t = cam.transform();
  float ty = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * math::Deg2Rad);
  float tx = ty * cam.aspect();
  // The right and up axes are scaled to the view's half size at distance 1, so forward + x * right
  // + y * up gives the ray for x and y in -1..1. At 60 degrees and aspect 2 the scales are about
  // 1.155 and 0.577.
  Vector3 r = t.rotation() * Vector3{1, 0, 0} * tx, u = t.rotation() * Vector3{0, 1, 0} * ty, f = t.forward();
  if (auto* x = p.find("uCamRight")) glUniform3f(x->location, r.x, r.y, r.z);
  if (auto* x = p.find("uCamUp")) glUniform3f(x->location, u.x, u.y, u.z);
  if (auto* x = p.find("uCamForward")) glUniform3f(x->location, f.x, f.y, f.z);
  // The sun: the material's _SunDirection (towards the sun), else the brightest directional light.
  Vector4 sv = sky_->GetVector("_SunDirection");
  Vector3 sun{sv.x, sv.y, sv.z};
  if (sun.magnitude() < 1e-6f) {
    float best = -1;
    for (const FrameLight& l : lights_)
      if (l.pos[3] == 0 && l.strength > best) best = l.strength, sun = {l.pos[0], l.pos[1], l.pos[2]};
  }
  // With neither a direction nor a directional light, a fixed one of about (0, 0.447, 0.894) is
  // used, so a zero vector is not normalized.
  sun = sun.magnitude() < 1e-6f ? Vector3{0, 0.5f, 1}.normalized() : sun.normalized();
  if (auto* x = p.find("uSunDir")) glUniform3f(x->location, sun.x, sun.y, sun.z);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  // The triangle has no vertex buffer, but core profile OpenGL still requires a bound vertex array
  // to draw.
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void MeshPass::EndFrame(uint64_t frame) {
  // The sweep of the mesh cache runs on frames 0, 120, 240 and so on, which spreads its cost.
  if (frame % 120 == 0) meshes_.Collect();
}

}  // namespace eng::gl
