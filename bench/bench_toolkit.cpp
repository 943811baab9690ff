// One frame with many toolkit operations running on the routine host, per
// operation, next to the floors: a hand-written loop that eases as many
// floats in flat arrays, and the same loop writing into the transforms.
// Each operation figure carries `x_flat` and `x_hand`, its cost divided by
// each floor measured in the same process just before it (thread CPU time,
// median of several passes), so the ratios hold on a busy machine.
// Also counts heap allocations (operator new) per start and per step; the
// routine frames come from the engine's pool and do not count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

#include "bench/BenchClock.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "toolkit/Core/RoutineInstance.hpp"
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

// The floors' ease, through a pointer the compiler cannot see through, as
// the operations' ease is.
float (*volatile g_floorEase)(float) = Easing::EaseOutQuad;

using benchclock::NowNs;

using benchclock::Median;

// The flat floor's state: the same progress, ease, clamp and write per
// float, in flat arrays. The arrays share one buffer at offsets that differ
// modulo the page size: separate large vectors all start at the same page
// offset, and their loads and stores then falsely alias (4 KiB aliasing),
// which made this floor 4x slower depending on what the heap held before.
struct FlatFloor {
  explicit FlatFloor(size_t n) : n(n), buffer(5 * Stride(n)) {
    std::fill_n(array(1), n, kDuration);
    std::fill_n(array(2), n, 1.0f);
    std::fill_n(array(3), n, 2.0f);
    std::fill_n(array(4), n, 1.0f);
  }
  static size_t Stride(size_t n) { return n + 24; }
  float* array(size_t k) { return buffer.data() + k * Stride(n); }
  void Pass(float dt) {
    float (*const ease)(float) = g_floorEase;
    float *progress = array(0), *duration = array(1), *start = array(2), *end = array(3), *value = array(4);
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
  size_t n;
  std::vector<float> buffer;
};

// The hand floor: the same loop writing into the targets' transforms (the
// property write the operations make), without routines.
template <bool kPosition>
struct HandLoop {
  explicit HandLoop(std::vector<eng::Transform*>& t) : targets(t), progress(t.size(), 0) {}
  void Pass(float dt) {
    float (*const ease)(float) = g_floorEase;
    const Vector3 from(0, 0, 0), to(2, 2, 2);
    for (size_t i = 0; i < progress.size(); ++i) {
      progress[i] += dt / kDuration;
      float f = ease(progress[i]);
      f = f < 0 ? 0 : (f > 1 ? 1 : f);
      const Vector3 v = from + (to - from) * f;
      if constexpr (kPosition)
        targets[i]->setLocalPosition(v);
      else
        targets[i]->setLocalScale(v);
    }
    benchmark::ClobberMemory();
  }
  std::vector<eng::Transform*>& targets;
  std::vector<float> progress;
};

// ns per element of one pass of `loop`, median of several.
template <class Loop>
double FloorNs(Loop& loop, size_t n) {
  float dt = kDt;
  benchmark::DoNotOptimize(dt);
  for (int i = 0; i < 3; ++i) loop.Pass(dt);
  std::vector<double> t;
  for (int i = 0; i < 31; ++i) {
    const double t0 = NowNs();
    loop.Pass(dt);
    t.push_back((NowNs() - t0) / static_cast<double>(n));
  }
  return Median(t);
}

// `start` starts one operation on a target; kPosition: which property the
// hand floor writes.
template <bool kPosition = false, class Start>
void RunFrames(benchmark::State& st, Start start) {
  const int n = static_cast<int>(st.range(0));
  Scene scene(n);
  FlatFloor flat(static_cast<size_t>(n));
  const double flatNs = FloorNs(flat, static_cast<size_t>(n));
  // Over the very targets the operations will write, before they start.
  HandLoop<kPosition> hand(scene.targets);
  const double handNs = FloorNs(hand, static_cast<size_t>(n));

  const long beforeStart = g_allocations.load();
  for (eng::Transform* t : scene.targets) start(*t);
  const long started = g_allocations.load() - beforeStart;
  scene.engine.Tick(kDt);

  const long beforeFrames = g_allocations.load();
  const double t0 = NowNs();
  for (auto _ : st) scene.engine.Tick(kDt);
  const double perOp = (NowNs() - t0) / (static_cast<double>(n) * static_cast<double>(st.iterations()));
  const long stepped = g_allocations.load() - beforeFrames;

  st.counters["per_op"] = PerItem(n);
  st.counters["cpu_ns_per_op"] = perOp;
  st.counters["flat_ns"] = flatNs;
  st.counters["hand_ns"] = handNs;
  st.counters["x_flat"] = perOp / flatNs;
  st.counters["x_hand"] = perOp / handNs;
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
  RunFrames<true>(st, [](eng::Transform& t) {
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

// The floors on their own.
void BM_FlatArrayFloor(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  FlatFloor flat(n);
  float dt = kDt;
  for (auto _ : st) {
    benchmark::DoNotOptimize(dt);
    flat.Pass(dt);
  }
  st.counters["per_op"] = PerItem(static_cast<double>(n));
}
BENCHMARK(BM_FlatArrayFloor)->Arg(100000)->Unit(benchmark::kMicrosecond);

template <bool kPosition>
void BM_HandLoopOverTransforms(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Scene scene(n);
  HandLoop<kPosition> hand(scene.targets);
  float dt = kDt;
  for (auto _ : st) {
    benchmark::DoNotOptimize(dt);
    hand.Pass(dt);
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

// Starting only: the facade call to its return (the first step included);
// the stops between passes are not timed.
void BM_StartOperations(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  Scene scene(n);
  std::vector<SorvelTools::Handle> hs(static_cast<size_t>(n));
  // Every target gets its life token before timing: that is made once per
  // object, not per operation.
  for (eng::Transform* t : scene.targets) SorvelTools::Scale(*t, Vector3(2, 2, 2), kDuration);
  SorvelLibrary::Core::RoutineInstance::StopAll();
  scene.engine.Tick(kDt);
  long allocations = 0;
  double total = 0;
  for (auto _ : st) {
    const long before = g_allocations.load();
    const double t0 = NowNs();
    for (size_t i = 0; i < hs.size(); ++i)
      hs[i] = SorvelTools::Scale(*scene.targets[i], Vector3(2, 2, 2), kDuration, 0, Easing::EaseOutQuad);
    total += NowNs() - t0;
    allocations += g_allocations.load() - before;
    st.PauseTiming();
    for (auto h : hs) SorvelLibrary::Core::RoutineInstance::StopOne(h);
    scene.engine.Tick(kDt);  // drops the stopped routines' queue entries
    st.ResumeTiming();
  }
  const double starts = static_cast<double>(n) * static_cast<double>(st.iterations());
  st.counters["cpu_ns_per_start"] = total / starts;
  st.counters["allocs_per_start"] = static_cast<double>(allocations) / starts;
}
BENCHMARK(BM_StartOperations)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
