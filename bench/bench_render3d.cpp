// Headless 3D drawing at 1080 x 1920: 2,000 lit meshes of 500 triangles each
// (one directional and four point lights), sharing one mesh and 1 or 50
// materials. Reports the CPU time to collect, sort, batch and submit a frame
// per mesh (this thread's CPU time, GL work queued, not waited for) and the
// draw calls; and whole frames with shadows and anti-aliasing on and off.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <memory>

#include "bench/BenchClock.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/MeshPass.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace {

constexpr int kW = 1080, kH = 1920;

const auto ThreadMicros = benchclock::NowMicros;

// A bumpy 25 x 10 grid folded into a tube: 500 triangles.
std::unique_ptr<eng::Mesh> FiveHundredTriangles() {
  auto m = std::make_unique<eng::Mesh>();
  const int cols = 25, rows = 10;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      float a = static_cast<float>(c) / cols * 6.2831853f, y = static_cast<float>(r) / rows - 0.5f;
      float rad = 0.4f + 0.05f * std::sin(a * 3 + y * 5);
      m->vertices.push_back({std::cos(a) * rad, y, std::sin(a) * rad});
      m->uv.push_back({static_cast<float>(c) / cols, static_cast<float>(r) / rows});
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      uint32_t i = static_cast<uint32_t>(r * (cols + 1) + c), j = i + cols + 1;
      m->indices.insert(m->indices.end(), {i, j, i + 1, i + 1, j, j + 1});
    }
  m->RecalculateNormals();
  m->Apply();
  return m;
}

// 2,000 meshes in view, `materials` materials among them, one directional and four point lights.
void Build(eng::Engine& e, int materials) {
  auto* camObj = e.CreateObject("Camera");
  camObj->transform().setPosition({0, 0, -60});
  auto* cam = camObj->AddComponent<eng::Camera>();
  camObj->setTag("MainCamera");
  cam->orthographic = false;
  cam->fieldOfView = 60;
  eng::Mesh* mesh = e.assets().Add(FiveHundredTriangles());
    std::vector<eng::Material*> mats;
  for (int i = 0; i < materials; ++i) {
    auto* m = e.assets().Add(std::make_unique<eng::Material>("Standard"));
    m->setColor({0.3f + 0.7f * static_cast<float>(i % 7) / 7, 0.5f, 0.8f, 1});
    m->SetFloat("_Metallic", static_cast<float>(i % 2));
    m->SetFloat("_Roughness", 0.3f + 0.1f * static_cast<float>(i % 5));
    mats.push_back(m);
  }
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    auto* o = e.CreateObject("M");
    o->transform().setPosition({-18.5f + (i % 40) * 0.95f, -33 + (i / 40) * 1.35f, static_cast<float>(i % 3)});
    o->transform().setLocalScale({0.7f, 0.7f, 0.7f});
    o->AddComponent<eng::MeshFilter>()->setMesh(mesh);
    o->AddComponent<eng::MeshRenderer>()->setSharedMaterial(mats[static_cast<size_t>(i % materials)]);
  }
  auto light = [&](eng::LightType t, eng::Vector3 p) {
    auto* o = e.CreateObject("Light");
    o->transform().setPosition(p);
    o->transform().setRotation(eng::Quaternion::Euler(40, -30, 0));
    auto* l = o->AddComponent<eng::Light>();
    l->lightType = t;
    l->range = 12;
  };
  light(eng::LightType::Directional, {});
  for (int k = 0; k < 4; ++k) light(eng::LightType::Point, {-10.0f + k * 7, -10.0f + k * 6, -2});
}

void BM_LitMeshesFrame(benchmark::State& state) {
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
  Build(*engine, static_cast<int>(state.range(0)));
  auto& rs = engine->System<eng::RenderSystem>();
  rs.DrawNow(*engine);
  glFinish();
  double submitted = 0;
  int frames = 0;
  for (auto _ : state) {
    // This thread's CPU time: the software rasterizer's own threads are not ours.
    double t0 = ThreadMicros();
    rs.DrawNow(*engine);
    submitted += ThreadMicros() - t0;
    glFinish();
    ++frames;
  }
  const auto& st = rs.stats();
  state.counters["meshes"] = st.meshes;
  state.counters["draw_calls"] = st.meshDrawCalls;
  state.counters["draw_calls_per_mesh"] = st.meshes ? static_cast<double>(st.meshDrawCalls) / st.meshes : 0;
  state.counters["submit_us_per_mesh"] = frames && st.meshes ? submitted / frames / st.meshes : 0;
  engine.reset();
  ctx.reset();
}
BENCHMARK(BM_LitMeshesFrame)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's own share of that: collect, sort and batch (MeshPass::Collect,
// instance buffer filled), then the draw calls issued; the driver's vertex
// work for those calls is measured apart (it is Mesa's, not ours).
void BM_MeshPassCpu(benchmark::State& state) {
  eng::LogCapture quiet;
  std::string why;
  auto ctx = eng::HeadlessContext::Create(kW, kH, &why);
  if (!ctx) {
    state.SkipWithError(("no headless OpenGL: " + why).c_str());
    return;
  }
  auto engine = std::make_unique<eng::Engine>();
  eng::Screen::SetSize(kW, kH);
  Build(*engine, static_cast<int>(state.range(0)));
  eng::gl::GlPrograms programs;
  eng::gl::GlTextures textures;
  eng::gl::MeshPass pass(programs, textures);
  eng::Camera* cam = eng::Camera::main();
  const eng::Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  pass.Collect(*cam, vp, nullptr);
  pass.DrawOpaque();
  glFinish();
  double collect = 0, issue = 0;
  int frames = 0;
  for (auto _ : state) {
    pass.ResetStats();
    double t0 = ThreadMicros();
    pass.Collect(*cam, vp, nullptr);
    double t1 = ThreadMicros();
    pass.DrawOpaque();
    double t2 = ThreadMicros();
    glFinish();
    collect += t1 - t0;
    issue += t2 - t1;
    ++frames;
  }
  const int meshes = pass.stats().meshes;
  state.counters["meshes"] = meshes;
  state.counters["draw_calls"] = pass.stats().drawCalls;
  state.counters["collect_us_per_mesh"] = frames && meshes ? collect / frames / meshes : 0;
  state.counters["issue_us_per_mesh"] = frames && meshes ? issue / frames / meshes : 0;
  engine.reset();
  ctx.reset();
}
BENCHMARK(BM_MeshPassCpu)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole frames (submitted and finished, wall time) of the same 2,000 meshes
// with the main light's shadows and the 3D pass's anti-aliasing on and off:
// args (shadows 0 / 1, samples per pixel 0 / 4).
void BM_ShadowsAndMsaaFrame(benchmark::State& state) {
  eng::LogCapture quiet;
  std::string why;
  auto ctx = eng::HeadlessContext::Create(kW, kH, &why);
  if (!ctx) {
    state.SkipWithError(("no headless OpenGL: " + why).c_str());
    return;
  }
  const int msaaBefore = eng::Project::Current().msaa;
  eng::Project::Current().msaa = static_cast<int>(state.range(1));
  auto engine = std::make_unique<eng::Engine>();
  eng::Screen::SetSize(kW, kH);
  engine->System<eng::RenderSystem>().Attach(ctx.get());
  Build(*engine, 1);
  auto& settings = eng::RenderSettings::Of(engine->activeScene());
  settings.shadows = state.range(0) != 0;
  settings.shadowDistance = 100;  // the camera is 60 units from the meshes
  auto& rs = engine->System<eng::RenderSystem>();
  rs.DrawNow(*engine);
  glFinish();
  for (auto _ : state) {
    rs.DrawNow(*engine);
    glFinish();
  }
  state.counters["meshes"] = rs.stats().meshes;
  engine.reset();
  ctx.reset();
  eng::Project::Current().msaa = msaaBefore;
}
BENCHMARK(BM_ShadowsAndMsaaFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

