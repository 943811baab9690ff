// The tween engine: one frame of N running float tweens, a flat-array loop
// doing the same arithmetic for reference, and the cost of creating a tween
// (time and heap allocations).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/tween/TweenSystem.hpp"

namespace {
std::atomic<long> g_allocs{0};
}  // namespace

// Counts heap allocations, so the creation benchmark can report them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

float GetF(void* c) { return *static_cast<float*>(c); }
void SetF(void* c, float v) { *static_cast<float*>(c) = v; }

// N float tweens that run for the whole benchmark, stepped one frame per iteration.
void BM_TweenFrame(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  eng::Engine engine;
  auto& sys = eng::TweenSystem::Current();
  std::vector<float> values(n, 0.0f);
  for (size_t i = 0; i < n; ++i) eng::Tween::To(&GetF, &SetF, &values[i], 1.0f, 1e9f, {.ease = eng::Ease::OutQuad});
  double now = 0;
  sys.Update(now);  // reads the getters
  for (auto _ : state) {
    now += 1.0 / 60;
    sys.Update(now);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenFrame)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The same arithmetic on plain arrays: the floor for a frame of tweens.
void BM_FlatArrayFrame(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<float> from(n, 0.0f), to(n, 1.0f), out(n), start(n, 0.0f), inv(n, 1e-9f);
  float now = 0;
  for (auto _ : state) {
    now += 1.0f / 60;
    for (size_t i = 0; i < n; ++i) {
      float t = (now - start[i]) * inv[i];
      t = t > 1 ? 1 : t;
      out[i] = from[i] + (to[i] - from[i]) * (t * (2 - t));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlatArrayFrame)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Creating one tween; the list is emptied (outside the timing) every 4096.
void BM_TweenCreate(benchmark::State& state) {
  eng::Engine engine;
  auto& sys = eng::TweenSystem::Current();
  float value = 0;
  long allocs = 0, made = 0;
  int batch = 0;
  for (auto _ : state) {
    long before = g_allocs.load(std::memory_order_relaxed);
    eng::Tween::To(&GetF, &SetF, &value, 1.0f, 1.0f, {.ease = eng::Ease::InOutSine, .delay = 0.5f});
    allocs += g_allocs.load(std::memory_order_relaxed) - before;
    ++made;
    if (++batch == 4096) {
      state.PauseTiming();
      eng::Tween::Kill(&value);
      sys.Update(0);
      batch = 0;
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_tween"] = static_cast<double>(allocs) / static_cast<double>(made ? made : 1);
}
BENCHMARK(BM_TweenCreate);

}  // namespace
