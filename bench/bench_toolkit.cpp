// One frame with many toolkit operations running on the routine host, per
// operation, next to the floors: a hand-written loop that eases as many
// floats in flat arrays, and the same loop writing into the transforms.
// Also counts heap allocations (operator new) per start and per step; the
// routine frames come from the engine's pool and do not count.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "toolkit/Core/SorvelTools.hpp"
#include "toolkit/EasingTools/Easing.hpp"

// ---- allocation counting (this program only)
namespace {
std::atomic<long> g_allocations{0};
}
[[gnu::noinline]] void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Out of line, so the compiler does not pair an inlined malloc() with delete.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using SorvelLibrary::Core::SorvelTools;
using SorvelLibrary::Core::EasingTools::Easing;
using eng::Vector3;

constexpr float kDt = 1.0f / 60;
// Long enough that no operation ends while the benchmark runs.
constexpr float kDuration = 1e7f;

benchmark::Counter PerItem(double n) {
  return benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Scene {
  // Targets under a few roots: the scene's root list is not what is measured.
  explicit Scene(int n) {
    eng::Log::SetConsoleEnabled(false);
    targets.reserve(static_cast<size_t>(n));
    eng::Transform* parent = nullptr;
    for (int i = 0; i < n; ++i) {
      if (i % 1000 == 0) parent = &engine.CreateObject("group")->transform();
      targets.push_back(&engine.CreateObject("t", parent)->transform());
    }
    engine.Tick(kDt);
  }
  eng::Engine engine;
  std::vector<eng::Transform*> targets;
};

// `start` starts one operation on a target.
template <class Start>
void RunFrames(benchmark::State& st, Start start) {
  const int n = static_cast<int>(st.range(0));
  Scene scene(n);
  const long beforeStart = g_allocations.load();
  for (eng::Transform* t : scene.targets) start(*t);
  const long started = g_allocations.load() - beforeStart;
  scene.engine.Tick(kDt);

  const long beforeFrames = g_allocations.load();
  for (auto _ : st) scene.engine.Tick(kDt);
  const long stepped = g_allocations.load() - beforeFrames;

  st.counters["per_op"] = PerItem(n);
  st.counters["allocs_per_start"] = static_cast<double>(started) / n;
  st.counters["allocs_per_step"] = static_cast<double>(stepped) / (static_cast<double>(n) * st.iterations());
}

void BM_FrameOfScaleOperations(benchmark::State& st) {
  RunFrames(st, [](eng::Transform& t) {
    SorvelTools::Scale(t, Vector3(2, 2, 2), kDuration, 0, Easing::EaseOutQuad);
  });
}
BENCHMARK(BM_FrameOfScaleOperations)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfLocalPositionOperations(benchmark::State& st) {
  RunFrames(st, [](eng::Transform& t) {
    SorvelTools::LocalPosition(t, Vector3(5, 2, 0), kDuration, 0, nullptr, Easing::EaseOutQuad);
  });
}
BENCHMARK(BM_FrameOfLocalPositionOperations)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameOfDelayedThenScaleOperations(benchmark::State& st) {
  RunFrames(st, [](eng::Transform& t) {
    SorvelTools::Scale(t, Vector3(2, 2, 2), kDuration, kDt / 2, Easing::EaseOutQuad);
  });
}
BENCHMARK(BM_FrameOfDelayedThenScaleOperations)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor: the same progress, ease, clamp and write per float, in flat arrays.
void BM_FlatArrayFloor(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  std::vector<float> progress(n, 0), duration(n, kDuration), start(n, 1), end(n, 2), value(n, 1);
  float (*ease)(float) = Easing::EaseOutQuad;
  benchmark::DoNotOptimize(ease);
  float dt = kDt;
  for (auto _ : st) {
    benchmark::DoNotOptimize(dt);
    for (size_t i = 0; i < n; ++i) {
      if (progress[i] < 1) {
        progress[i] += dt / duration[i];
        float f = ease(progress[i]);
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        value[i] = start[i] + (end[i] - start[i]) * f;
      }
    }
    benchmark::ClobberMemory();
  }
  st.counters["per_op"] = PerItem(static_cast<double>(n));
}
BENCHMARK(BM_FlatArrayFloor)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A second floor: the same hand-written loop writing into the targets'
// transforms (the property write the operations make), without routines.
template <bool kPosition>
void BM_HandLoopOverTransforms(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Scene scene(n);
  std::vector<float> progress(static_cast<size_t>(n), 0);
  float (*ease)(float) = Easing::EaseOutQuad;
  benchmark::DoNotOptimize(ease);
  const Vector3 from(0, 0, 0), to(2, 2, 2);
  float dt = kDt;
  for (auto _ : st) {
    benchmark::DoNotOptimize(dt);
    for (size_t i = 0; i < progress.size(); ++i) {
      progress[i] += dt / kDuration;
      float f = ease(progress[i]);
      f = f < 0 ? 0 : (f > 1 ? 1 : f);
      const Vector3 v = from + (to - from) * f;
      if constexpr (kPosition)
        scene.targets[i]->setLocalPosition(v);
      else
        scene.targets[i]->setLocalScale(v);
    }
    benchmark::ClobberMemory();
  }
  st.counters["per_op"] = PerItem(n);
}
BENCHMARK(BM_HandLoopOverTransforms<false>)->Name("BM_HandLoopOverTransforms/scale")->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandLoopOverTransforms<true>)->Name("BM_HandLoopOverTransforms/localPosition")->Arg(100000)->Unit(benchmark::kMicrosecond);

// Starting and finishing: 100,000 short operations from call to completion.
void BM_StartAndFinishOperations(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Scene scene(n);
  for (auto _ : st) {
    for (eng::Transform* t : scene.targets) SorvelTools::Scale(*t, Vector3(2, 2, 2), kDt * 2);
    for (int i = 0; i < 4; ++i) scene.engine.Tick(kDt);
  }
  st.counters["per_op"] = PerItem(n);
}
BENCHMARK(BM_StartAndFinishOperations)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
