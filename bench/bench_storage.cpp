// The storage layer's costs: an atomic preferences save (dominated by the
// two flushes to disk) and a binary stream write + read of save-file sizes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/Nrbf.hpp"
#include "engine/storage/PrefsStore.hpp"

namespace {

void BM_PrefsSaveAtomic(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "eng-bench-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX inside dir itself, so dir must be a writable string and holds
  // the real, unique path from here on.
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  eng::PrefsStore store(dir + "/prefs.txt");
  for (int i = 0; i < state.range(0); ++i) store.SetInt("key " + std::to_string(i), i);
  int n = 0;
  for (auto _ : state) {
    // The value changes on each pass, so no save repeats the contents of the one before.
    store.SetFloat("PlayerMoney", static_cast<float>(++n));
    if (!store.Save()) state.SkipWithError("save failed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsSaveAtomic)->Arg(5)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_NrbfRoundTrip(benchmark::State& state) {
  std::string json = "{";
  while (json.size() < static_cast<std::size_t>(state.range(0))) json += "\"field\":12345,";
  // Turns the last field's trailing comma into the closing brace, leaving the length unchanged.
  json.back() = '}';
  for (auto _ : state) {
    auto stream = eng::WriteNrbfString(json);
    auto back = eng::ReadNrbfString(stream.value());
    benchmark::DoNotOptimize(back.value().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NrbfRoundTrip)->Arg(64)->Arg(4096)->Arg(1 << 20);

}  // namespace
