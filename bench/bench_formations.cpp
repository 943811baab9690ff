// Formations: walking 10,000 box and radial points (with noise), and an army
// of 1,000 units keeping its formation for one frame. A counting operator new
// reports heap allocations per walk and per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/math/Perlin.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "samples/Formations/ExampleArmy.hpp"
#include "samples/Formations/FormationBase.hpp"

namespace {
std::atomic<long long> g_allocs{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

using eng::Vector3;

template <class F>
void WalkPoints(benchmark::State& state, F& f, double points) {
  long long before = 0, walks = 0;
  float sink = 0;
  for (auto _ : state) {
    if (walks == 1) before = g_allocs.load();  // the first walk may fill the frame cache
    for (const Vector3& p : f.EvaluatePoints()) sink += p.x;
    ++walks;
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * points));
  state.counters["ns_per_point"] =
      benchmark::Counter(points * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_walk"] = walks > 1 ? double(g_allocs.load() - before) / double(walks - 1) : 0;
}

void BM_BoxEvaluatePoints10k(benchmark::State& state) {
  eng::Engine e;
  auto* f = e.CreateObject("Box")->AddComponent<BoxFormation>();
  f->_unitWidth = 100, f->_unitDepth = 100, f->_noise = 0.3f, f->_nthOffset = 0.5f;
  WalkPoints(state, *f, 10000);
}
BENCHMARK(BM_BoxEvaluatePoints10k);

void BM_RadialEvaluatePoints10k(benchmark::State& state) {
  eng::Engine e;
  auto* f = e.CreateObject("Radial")->AddComponent<RadialFormation>();
  f->_amount = 10000, f->_rings = 20, f->_noise = 0.3f, f->_radiusGrowthMultiplier = 0.01f;
  WalkPoints(state, *f, 10000);
}
BENCHMARK(BM_RadialEvaluatePoints10k);

// The noise alone: the share of GetNoise in a point.
void BM_PerlinNoise(benchmark::State& state) {
  float x = 0.1f, sink = 0;
  for (auto _ : state) {
    sink += eng::math::PerlinNoise(x, x * 0.7f);
    x += 0.37f;
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_PerlinNoise);

// One frame of a 1,000-unit army (40 x 25 box): evaluate, no spawn, move all.
// Measured both as the behaviour's own step and as a whole engine frame.
struct ArmyFixture {
  eng::Engine e;
  ExampleArmy* army = nullptr;
  ArmyFixture() {
    auto* soldier = e.CreateObject("Soldier");
    auto* o = e.CreateObject("Army");
    auto* box = o->AddComponent<BoxFormation>();
    box->_unitWidth = 40, box->_unitDepth = 25, box->_noise = 0.2f;
    army = o->AddComponent<ExampleArmy>();
    army->_unitTemplate = soldier;
    army->_unitSpeed = 0.5f;
    e.Tick(1.0f / 60);  // spawns the 1,000 units
    // Keep them walking: start every unit away from its point.
    for (auto& u : army->_spawnedUnits) u->transform().setPosition(u->transform().position() + Vector3{30, 0, 0});
  }
};

void BM_ArmyFrame1000Units(benchmark::State& state) {
  ArmyFixture f;
  long long before = g_allocs.load();
  for (auto _ : state) f.army->OnFrame();
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["units"] = static_cast<double>(f.army->_spawnedUnits.size());
}
BENCHMARK(BM_ArmyFrame1000Units)->Unit(benchmark::kMicrosecond);

void BM_ArmyEngineTick1000Units(benchmark::State& state) {
  ArmyFixture f;
  for (auto _ : state) f.e.Tick(1.0f / 60);
  state.counters["units"] = static_cast<double>(f.army->_spawnedUnits.size());
}
BENCHMARK(BM_ArmyEngineTick1000Units)->Unit(benchmark::kMicrosecond);

}  // namespace
