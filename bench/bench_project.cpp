// Reading a project file of n input axes and 3n tags: the duplicate checks
// must stay linear (a table of 100,000 axes once took minutes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Project.hpp"
#include "engine/runtime/Log.hpp"

namespace {

// Generates a JSON project in the temp directory, then times loading it into a fresh Project each
// iteration, file reading included, and fits how the time grows with n.
std::string WriteProject(int n) {
  // Size and process id in the name keep concurrent runs from overwriting each other's file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("cg_bench_project_" + std::to_string(n) + "_" + std::to_string(::getpid()) + ".json"))
                         .string();
  std::ofstream out(path);
  out << R"({"tags": [)";
  // Every name is distinct: n = 2 gives "tag 0" to "tag 5".
  for (int i = 0; i < 3 * n; ++i) out << (i ? "," : "") << "\"tag " << i << '"';
  out << R"(], "inputAxes": [)";
  for (int i = 0; i < n; ++i) out << (i ? "," : "") << R"({"name": "axis )" << i << R"(", "positive": ["a"]})";
  out << "]}";
  return path;
}

void BM_ProjectLoadAxesAndTags(benchmark::State& state) {
  const std::string path = WriteProject(static_cast<int>(state.range(0)));
  eng::Log::SetConsoleEnabled(false);
  for (auto _ : state) {
    eng::Project p;
    // No return here, so a failed load still reaches the console and file cleanup below.
    if (!p.Load(path)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(p.tags.data());
  }
  eng::Log::SetConsoleEnabled(true);
  std::filesystem::remove(path);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProjectLoadAxesAndTags)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
