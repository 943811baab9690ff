// Engine core costs: the frame loop's per-behaviour overhead (cloning and
// teardown: bench_clone, bench_scene_load; routines: bench_routines).
#include <benchmark/benchmark.h>

#include "bench/BenchTree.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

using benchtree::MakeTree;

static void BM_Tick10kBehaviours(benchmark::State& st) {
  Log::SetConsoleEnabled(false);
  Engine e;
  MakeTree(e, 10000);
  // One tick before timing, so work that happens only on the first frame after the tree is built
  // stays out of the figures.
  e.Tick(0.016f);
  for (auto _ : st) e.Tick(0.016f);
  // Inverting the rate gives time per behaviour: a tick of 100 microseconds shows as 10 ns.
  st.counters["per_behaviour"] = benchmark::Counter(10000,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tick10kBehaviours)->Unit(benchmark::kMicrosecond);
