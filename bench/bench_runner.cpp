// One frame of the runner level (assets/scenes/runner.scene.json: ~600
// objects, a generated road, 11 point lights, 132 coins, UI) at 1080 x 1920,
// headless, with the player running (stick held up).
//
// BM_RunnerFrame: this thread's CPU time for Engine::Tick with the render
// system attached to a headless EGL context: input, behaviours, physics,
// UI, and the draw step's collect, sort, batch and GL submit. GPU work is
// excluded: glFinish runs after the clock stops, and Mesa's rasterizer
// threads are not this thread (its vertex stage may still run here, so the
// figure is an upper bound on the engine's own share).
// BM_RunnerFrameNoDraw: the same tick without a render system (game logic,
// physics and UI only).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "bench/BenchClock.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/runtime/Screen.hpp"

namespace {

constexpr int kW = 1080, kH = 1920;

const auto ThreadMicros = benchclock::NowMicros;

std::unique_ptr<eng::Engine> Level(eng::HeadlessContext* ctx) {
  auto e = std::make_unique<eng::Engine>();
  eng::Project::Current().Load(std::string(CG_SOURCE_DIR) + "/assets/project.json");
  eng::Project::Current().Apply(*e);
  eng::InstallSceneFileLoader(*e);
  eng::Screen::SetSize(kW, kH);
  auto& in = e->System<eng::InputSystem>();
  if (ctx) e->System<eng::RenderSystem>().Attach(ctx);
  eng::Random::InitState(4);
  if (!e->LoadSceneFileNow("scenes/runner.scene.json", 4)) return nullptr;
  // Grab the stick (bottom centre) and hold it up: the player runs, coins are pulled.
  in.QueuePointerDown(kW / 2.0f, 330);
  in.QueuePointerMove(kW / 2.0f, 500);
  for (int i = 0; i < 30; ++i) e->Tick(1.0f / 60);
  return e;
}

void Measure(benchmark::State& state, bool draw) {
  eng::LogCapture quiet;
  std::unique_ptr<eng::HeadlessContext> ctx;
  if (draw) {
    std::string why;
    ctx = eng::HeadlessContext::Create(kW, kH, &why);
    if (!ctx) {
      state.SkipWithError(("no headless OpenGL: " + why).c_str());
      return;
    }
  }
  auto e = Level(ctx.get());
  if (!e) {
    state.SkipWithError("the runner scene did not load");
    return;
  }
  if (draw) glFinish();
  double cpu = 0;
  int frames = 0;
  for (auto _ : state) {
    double t0 = ThreadMicros();
    e->Tick(1.0f / 60);
    cpu += ThreadMicros() - t0;
    if (draw) glFinish();
    ++frames;
  }
  state.counters["cpu_ms_per_frame"] = frames ? cpu / frames / 1000 : 0;
  e.reset();
  ctx.reset();
}

void BM_RunnerFrame(benchmark::State& state) { Measure(state, true); }
void BM_RunnerFrameNoDraw(benchmark::State& state) { Measure(state, false); }
// Long runs lap the road; a few hundred frames stay on the first half.
BENCHMARK(BM_RunnerFrame)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunnerFrameNoDraw)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
