// Skinned characters drawn headless at 1080 x 1920: 50 characters of 5,000
// vertices and 60 joints (a root with six chains of ten), every joint turned
// each frame as a playing clip would. Reports this thread's CPU time per
// character per frame for the skinning path: the joint matrices and the
// skeleton's bounds (`joints_us_per_character`), and the mesh pass's collect
// step that also packs every palette and uploads them
// (`collect_us_per_character`); then the whole frame, submitted and finished.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchClock.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/MeshPass.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace {

// Character and Build both lay out the skeleton from kChains and kLinks, and Pose finds a joint's
// place in its chain with kLinks, so a change here keeps the mesh weights, bind poses and
// hierarchy in step.
constexpr int kW = 1080, kH = 1920, kCharacters = 50, kChains = 6, kLinks = 10;
constexpr int kJoints = kChains * kLinks;  // 60

// Six tubes of 69 rings of 12 vertices (4,968 vertices in all): each chain a
// tube of kLinks segments, each vertex weighed by the two joints it lies between.
std::unique_ptr<eng::Mesh> Character() {
  auto m = std::make_unique<eng::Mesh>();
  const int around = 12, rings = 5000 / (kChains * around);  // 69 rings per chain
  for (int c = 0; c < kChains; ++c) {
    const float angle = static_cast<float>(c) / kChains * 6.2831853f;
    const eng::Vector3 dir{std::cos(angle), 1.0f, std::sin(angle)};
    // Taken before this chain's vertices are added, so its triangles index its own tube: chain 1
    // starts at 69 * 12 = 828.
    const uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (int r = 0; r < rings; ++r) {
      const float t = static_cast<float>(r) / (rings - 1) * kLinks;  // in links
      // t reaches exactly kLinks on the last ring, so j0 is held at the last joint. Ring 17 gives
      // t = 2.5, half joint 2 and half joint 3; ring 68 gives t = 10, j0 = 9 and f = 1, with both
      // indices on joint 9. The two weights sum to 1 throughout.
      const int j0 = std::min(static_cast<int>(t), kLinks - 1);
      const float f = t - static_cast<float>(j0);
      for (int a = 0; a < around; ++a) {
        const float ang = static_cast<float>(a) / around * 6.2831853f;
        m->vertices.push_back({dir.x * t * 0.1f + std::cos(ang) * 0.05f, dir.y * t * 0.1f, dir.z * t * 0.1f + std::sin(ang) * 0.05f});
        // Joints are numbered chain by chain, so link 3 of chain 2 is 23. The bind poses below and
        // the bones in Build are pushed in this same order and must stay so.
        const uint16_t ja = static_cast<uint16_t>(c * kLinks + j0), jb = static_cast<uint16_t>(c * kLinks + std::min(j0 + 1, kLinks - 1));
        m->boneIndices.push_back({ja, jb, 0, 0});
        m->boneWeights.push_back({1 - f, f, 0, 0});
      }
    }
    for (int r = 0; r + 1 < rings; ++r)
      for (int a = 0; a < around; ++a) {
        // The modulo closes the ring: for a = 11 the neighbour k is the ring's first vertex, not
        // the first of the next ring.
        const uint32_t i = base + static_cast<uint32_t>(r * around + a), k = base + static_cast<uint32_t>(r * around + (a + 1) % around);
        m->indices.insert(m->indices.end(), {i, i + around, k, k, i + around, k + around});
      }
  }
  // Joint j of chain c sits j links along its chain.
  for (int c = 0; c < kChains; ++c) {
    const float angle = static_cast<float>(c) / kChains * 6.2831853f;
    for (int j = 0; j < kLinks; ++j) {
      eng::Matrix4x4 inv;
      // Joints have no rotation or scale in the bind pose, so the inverse is just the negated
      // position: link 3 of chain 0 sits at (0.3, 0.3, 0) and gets -0.3, -0.3, 0.
      inv.at(0, 3) = -std::cos(angle) * j * 0.1f, inv.at(1, 3) = -j * 0.1f, inv.at(2, 3) = -std::sin(angle) * j * 0.1f;
      m->bindposes.push_back(inv);
    }
  }
  // Comes after the loops because normals are derived from the finished vertices and triangles.
  m->RecalculateNormals();
  m->Apply();
  return m;
}

// Pointers to objects created through the engine, not owned here; they must not be used once the
// engine is reset. Joints are stored in runs of kLinks, one run per chain, which Pose relies on.
struct Scene {
  std::vector<eng::Transform*> joints;
  std::vector<eng::SkinnedMeshRenderer*> renderers;
};

Scene Build(eng::Engine& e) {
  auto* camObj = e.CreateObject("Camera");
  camObj->transform().setPosition({0, 1, -12});
  camObj->setTag("MainCamera");
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->orthographic = false;
  cam->fieldOfView = 60;
  auto* light = e.CreateObject("Sun");
  light->transform().setRotation(eng::Quaternion::Euler(40, -30, 0));
  light->AddComponent<eng::Light>()->lightType = eng::LightType::Directional;
  // One mesh and one material serve every character; only the bones differ from one renderer to
  // the next.
  eng::Mesh* mesh = e.assets().Add(Character());
  auto* mat = e.assets().Add(std::make_unique<eng::Material>("Standard"));
  Scene s;
  for (int i = 0; i < kCharacters; ++i) {
    auto* root = e.CreateObject("Character");
    // Five columns by ten rows: character 49 lands at x = 2.6, y = 5.7.
    root->transform().setPosition({-3.0f + (i % 5) * 1.4f, -6.0f + (i / 5) * 1.3f, 0});
    auto* skin = e.CreateObject("Skin");
    skin->transform().SetParent(&root->transform(), false);
    skin->AddComponent<eng::MeshFilter>()->setMesh(mesh);
    auto* r = skin->AddComponent<eng::SkinnedMeshRenderer>();
    r->setSharedMaterial(mat);
    for (int c = 0; c < kChains; ++c) {
      const float angle = static_cast<float>(c) / kChains * 6.2831853f;
      // Each chain starts again from the character's root, so the six chains fork there instead of
      // forming one long line.
      eng::Transform* parent = &root->transform();
      for (int j = 0; j < kLinks; ++j) {
        auto* o = e.CreateObject("Joint");
        o->transform().SetParent(parent, false);
        // Offsets are relative to the previous link and add up to j * 0.1 along the chain, the
        // position that the mesh's bind pose j undoes.
        o->transform().setLocalPosition(j == 0 ? eng::Vector3{} : eng::Vector3{std::cos(angle) * 0.1f, 0.1f, std::sin(angle) * 0.1f});
        r->bones.emplace_back(&o->transform());
        s.joints.push_back(&o->transform());
        parent = &o->transform();
      }
    }
    s.renderers.push_back(r);
  }
  return s;
}

// What a playing clip does to the joints each frame.
void Pose(Scene& s, int frame) {
  // The phase depends on the link alone, so a bend travels along each chain and all chains move
  // alike. At frame 0, link 5 turns by 8 * sin(1.5), about 7.98 degrees.
  for (size_t i = 0; i < s.joints.size(); ++i)
    s.joints[i]->setLocalRotation(eng::Quaternion::Euler(0, 0, 8.0f * std::sin(0.1f * frame + 0.3f * static_cast<float>(i % kLinks))));
}

// Drives the mesh pass directly, without a render system, so that the joint work and the collect
// step can be timed apart.
void BM_SkinnedCharactersCpu(benchmark::State& state) {
  eng::LogCapture quiet;
  std::string why;
  auto ctx = eng::HeadlessContext::Create(kW, kH, &why);
  if (!ctx) {
    state.SkipWithError(("no headless OpenGL: " + why).c_str());
    return;
  }
  auto engine = std::make_unique<eng::Engine>();
  eng::Screen::SetSize(kW, kH);
  Scene s = Build(*engine);
  eng::gl::GlPrograms programs;
  eng::gl::GlTextures textures;
  eng::gl::MeshPass pass(programs, textures);
  eng::Camera* cam = eng::Camera::main();
  const eng::Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  // One untimed frame first, so that first-use work does not count in the loop's figures.
  pass.Collect(*cam, vp, nullptr);
  pass.DrawOpaque();
  glFinish();
  double joints = 0, collect = 0;
  int frames = 0;
  for (auto _ : state) {
    Pose(s, frames);
    // Cleared every frame, so characters_drawn reports the last frame and not a running total.
    pass.ResetStats();
    double t0 = benchclock::NowMicros();
    for (auto* r : s.renderers) {
      benchmark::DoNotOptimize(r->jointMatrices().data());
      benchmark::DoNotOptimize(r->bounds());
    }
    double t1 = benchclock::NowMicros();
    Pose(s, frames + 1000);  // moved again, so the pass computes them itself
    double t2 = benchclock::NowMicros();
    pass.Collect(*cam, vp, nullptr);
    double t3 = benchclock::NowMicros();
    pass.DrawOpaque();
    // Waits outside the t2 to t3 span, so GPU time stays out of the collect figure and no work is
    // left queued for the next frame.
    glFinish();
    joints += t1 - t0;
    collect += t3 - t2;
    ++frames;
  }
  state.counters["characters_drawn"] = pass.stats().meshes;
  // Microseconds summed over all frames, then divided by frames and characters: 30,000 us over 300
  // frames is 100 per frame, or 2 per character.
  state.counters["joints_us_per_character"] = frames ? joints / frames / kCharacters : 0;
  state.counters["collect_us_per_character"] = frames ? collect / frames / kCharacters : 0;
  engine.reset();
  ctx.reset();
}
BENCHMARK(BM_SkinnedCharactersCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

// Draws through the render system with DrawNow and no Tick, so the other engine phases stay out of
// the figure. Joint matrices are not requested beforehand, unlike in the CPU benchmark.
void BM_SkinnedCharactersFrame(benchmark::State& state) {
  eng::LogCapture quiet;
  std::string why;
  auto ctx = eng::HeadlessContext::Create(kW, kH, &why);
  if (!ctx) {
    state.SkipWithError(("no headless OpenGL: " + why).c_str());
    return;
  }
  auto engine = std::make_unique<eng::Engine>();
  eng::Screen::SetSize(kW, kH);
  engine->System<eng::RenderSystem>().Attach(ctx.get());
  Scene s = Build(*engine);
  auto& rs = engine->System<eng::RenderSystem>();
  rs.DrawNow(*engine);
  glFinish();
  double submitted = 0;
  int frames = 0;
  for (auto _ : state) {
    Pose(s, frames);
    double t0 = benchclock::NowMicros();
    rs.DrawNow(*engine);
    // Stops before glFinish, so this counter covers submission only, while the benchmark's own
    // wall time also includes the pose and the wait.
    submitted += benchclock::NowMicros() - t0;
    glFinish();
    ++frames;
  }
  state.counters["characters_drawn"] = rs.stats().meshes;
  state.counters["submit_us_per_character"] = frames ? submitted / frames / kCharacters : 0;
  // The render system was handed a raw pointer to the context, so the engine is destroyed while
  // the context still exists.
  engine.reset();
  ctx.reset();
}
BENCHMARK(BM_SkinnedCharactersFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
