// Loading and unloading a scene file of many root objects: each stays linear
// (a root's removal from the root list is constant-time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClock.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Scene.hpp"

using namespace eng;

namespace {

std::string WriteRoots(int n) {
  std::string path = (std::filesystem::temp_directory_path() / ("cg_bench_roots_" + std::to_string(n) + "_" +
                                                                 std::to_string(::getpid()) + ".json")).string();
  std::ofstream out(path);
  out << R"({"name": "Roots", "objects": [)";
  for (int i = 0; i < n; ++i) out << (i ? "," : "") << R"({"name": "r", "position": [1, 2, 0]})";
  out << "]}";
  return path;
}

// This thread's CPU time: other processes sharing the pinned core do not count.
const auto Now = benchclock::NowSeconds;

// Load, then unload (by loading an empty scene), of n root objects. The
// unload is set against a floor in the same iteration: freeing n plain scene
// objects held in a vector, so `unload_vs_floor` holds on a noisy machine.
void BM_SceneRootsLoadAndUnload(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = WriteRoots(n);
  LogCapture quiet;
  Engine e;
  InstallSceneFileLoader(e);
  double load = 0, unload = 0, floor = 0;
  for (auto _ : state) {
    auto t0 = Now();
    if (!e.LoadSceneFileNow(path, 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(e.activeScene().roots().size());
    auto t1 = Now();
    e.NewScene("empty", -1);
    auto t2 = Now();
    state.PauseTiming();
    std::vector<std::unique_ptr<SceneObject>> plain;
    plain.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      plain.emplace_back(new SceneObject("r"));
      plain.back()->transform().setLocalPosition({1, 2, 0});
    }
    auto f0 = Now();
    plain.clear();
    auto f1 = Now();
    state.ResumeTiming();
    load += (t1 - t0), unload += (t2 - t1), floor += (f1 - f0);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * n);
  const double per = static_cast<double>(state.iterations()) * n;
  state.counters["load_ns"] = load / per * 1e9;
  state.counters["unload_ns"] = unload / per * 1e9;
  state.counters["floor_ns"] = floor / per * 1e9;
  state.counters["unload_vs_floor"] = unload / floor;
}
BENCHMARK(BM_SceneRootsLoadAndUnload)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
