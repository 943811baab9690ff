// Loading and unloading a scene file of many root objects: each stays linear
// (a root's removal from the root list is constant-time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

// Load, then unload (by loading an empty scene), of n root objects.
void BM_SceneRootsLoadAndUnload(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = WriteRoots(n);
  LogCapture quiet;
  Engine e;
  for (auto _ : state) {
    if (!e.LoadSceneFileNow(path, 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(e.activeScene().roots().size());
    e.NewScene("empty", -1);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SceneRootsLoadAndUnload)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
