// The inspector's cost per frame on a headless output, closed and open: the
// whole frame of an empty scene with the overlay over it, so the difference
// between the two is what the overlay adds (closed should add nothing).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/host/GameHost.hpp"
#include "engine/inspector/Inspector.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace {

void OverlayFrame(benchmark::State& state, bool open) {
  eng::LogCapture quiet;
  std::string why;
  auto ctx = eng::HeadlessContext::Create(720, 1280, &why);
  if (!ctx) {
    state.SkipWithError(("no headless OpenGL: " + why).c_str());
    return;
  }
  eng::EngineConfig boot;
  boot.output = ctx.get();
  boot.firstScene = -1;
  auto host = std::make_unique<eng::GameHost>(std::move(boot));
  eng::Engine& e = host->engine();
  host->Start();
  // Something for the hierarchy to list.
  for (int i = 0; i < 50; ++i) e.CreateObject("Object " + std::to_string(i));
  auto& insp = e.System<eng::inspector::InspectorSystem>();
  insp.SetOpen(open);
  for (int i = 0; i < 3; ++i) e.Tick(1.0f / 60);
  for (auto _ : state) e.Tick(1.0f / 60);
  host.reset();
}

void BM_InspectorClosedFrame(benchmark::State& state) { OverlayFrame(state, false); }
void BM_InspectorOpenFrame(benchmark::State& state) { OverlayFrame(state, true); }

// The overlay's own CPU side, without the GL frame that dwarfs it above: an
// engine of the inspector alone (no output, so nothing is submitted).
void InspectorTick(benchmark::State& state, bool open) {
  eng::LogCapture quiet;
  eng::Screen::SetSize(720, 1280);
  eng::Engine e;
  for (int i = 0; i < 50; ++i) e.CreateObject("Object " + std::to_string(i));
  auto& insp = e.System<eng::inspector::InspectorSystem>();
  insp.SetOpen(open);
  for (int i = 0; i < 3; ++i) e.Tick(1.0f / 60);
  for (auto _ : state) e.Tick(1.0f / 60);
}

void BM_InspectorClosedTick(benchmark::State& state) { InspectorTick(state, false); }
void BM_InspectorOpenTick(benchmark::State& state) { InspectorTick(state, true); }

}  // namespace

BENCHMARK(BM_InspectorClosedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorOpenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorClosedTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorOpenTick)->Unit(benchmark::kMicrosecond);
