// Routine resumes and starts against their floors: the same loop body as a
// bare C++20 coroutine resumed from a vector of handles (frames from plain
// operator new). Every engine figure carries `x_raw`, its cost divided by the
// floor measured in the same process just before, so the ratio holds on a busy
// machine. "Shuffled" means the frames sit in memory in an order unrelated to
// the order they are resumed in, as after a long run of starts and stops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <vector>

#include "bench/BenchClock.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Coroutine.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Routine.hpp"

using namespace eng;

namespace {

// ---- the floor: a bare coroutine ----
struct RawTask {
  struct promise_type {
    RawTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  std::coroutine_handle<promise_type> h;
};

RawTask RawForever() {
  for (;;) co_await std::suspend_always{};
}

Routine WaitForever() {
  for (;;) co_await NextFrame{};
}

using benchclock::NowNs;
double NsSince(double t0) { return NowNs() - t0; }

std::vector<std::coroutine_handle<>> MakeRaw(size_t n, bool shuffled) {
  std::vector<std::coroutine_handle<>> hs;
  hs.reserve(n);
  for (size_t i = 0; i < n; ++i) hs.push_back(RawForever().h);
  for (auto h : hs) h.resume();  // to the first suspension, as a started routine is
  if (shuffled) std::shuffle(hs.begin(), hs.end(), std::mt19937(42));
  return hs;
}

// ns per resume of one pass over hs.
double RawPass(std::vector<std::coroutine_handle<>>& hs) {
  const double t0 = NowNs();
  for (auto h : hs) h.resume();
  return NsSince(t0) / static_cast<double>(hs.size());
}

// ns per bare coroutine created and run to its first suspension.
double RawCreatePass(size_t n, std::vector<std::coroutine_handle<>>& hs) {
  hs.clear();
  const double t0 = NowNs();
  for (size_t i = 0; i < n; ++i) {
    auto h = RawForever().h;
    h.resume();
    hs.push_back(h);
  }
  double ns = NsSince(t0) / static_cast<double>(n);
  for (auto h : hs) h.destroy();
  return ns;
}

using benchclock::Median;

// The floor in the current state of the machine: median of several passes.
double RawResumeFloor(size_t n, bool shuffled) {
  auto hs = MakeRaw(n, shuffled);
  RawPass(hs);
  std::vector<double> t;
  for (int i = 0; i < 7; ++i) t.push_back(RawPass(hs));
  for (auto h : hs) h.destroy();
  return Median(t);
}

double RawCreateFloor(size_t n) {
  std::vector<std::coroutine_handle<>> hs;
  hs.reserve(n);
  RawCreatePass(n, hs);
  std::vector<double> t;
  for (int i = 0; i < 7; ++i) t.push_back(RawCreatePass(n, hs));
  return Median(t);
}

void Report(benchmark::State& st, double nsPer, double floorNs) {
  st.counters["ns_per_routine"] = nsPer;
  st.counters["raw_ns"] = floorNs;
  st.counters["x_raw"] = nsPer / floorNs;
}

class Host : public Behaviour {
  CG_OBJECT(Host)
};
CG_DEFINE_TYPE(Host, Behaviour, "BenchRoutineHost") {}

// ---- floors on their own ----
void BM_RawResume(benchmark::State& st) {
  auto hs = MakeRaw(static_cast<size_t>(st.range(0)), st.range(1) != 0);
  double total = 0;
  for (auto _ : st) total += RawPass(hs);
  for (auto h : hs) h.destroy();
  st.counters["ns_per_routine"] = total / static_cast<double>(st.iterations());
}

void BM_RawCreate(benchmark::State& st) {
  const auto n = static_cast<size_t>(st.range(0));
  std::vector<std::coroutine_handle<>> hs;
  hs.reserve(n);
  double total = 0;
  for (auto _ : st) total += RawCreatePass(n, hs);
  st.counters["ns_per_routine"] = total / static_cast<double>(st.iterations());
}

// ---- the engine: one frame of N routines waiting for the next frame ----
void BM_Resume(benchmark::State& st) {
  Log::SetConsoleEnabled(false);
  const auto n = static_cast<size_t>(st.range(0));
  const bool shuffled = st.range(1) != 0;
  const double floorNs = RawResumeFloor(n, shuffled);
  Engine e;
  auto* host = e.CreateObject("host")->AddComponent<Host>();
  {
    // Frames are made in memory order; starting them shuffled scatters the
    // resume order over memory.
    std::vector<Routine> rs;
    rs.reserve(n);
    for (size_t i = 0; i < n; ++i) rs.push_back(WaitForever());
    if (shuffled) std::shuffle(rs.begin(), rs.end(), std::mt19937(42));
    for (auto& r : rs) host->StartRoutine(std::move(r));
  }
  e.Tick(0.016f);
  const double t0 = NowNs();
  for (auto _ : st) e.Tick(0.016f);
  Report(st, NsSince(t0) / (static_cast<double>(st.iterations()) * static_cast<double>(n)), floorNs);
  host->StopAllRoutines();
}

// ---- the engine: starting N routines (each runs its first step) ----
// The stops between passes are not timed; a shuffled stop order leaves the
// frame pool and the slot table with holes in random order.
void BM_Start(benchmark::State& st) {
  Log::SetConsoleEnabled(false);
  const auto n = static_cast<size_t>(st.range(0));
  const bool shuffledStop = st.range(1) != 0;
  const double floorNs = RawCreateFloor(n);
  Engine e;
  auto* host = e.CreateObject("host")->AddComponent<Host>();
  std::vector<RoutineHandle> hs;
  hs.reserve(n);
  std::mt19937 rng(42);
  double total = 0;
  for (auto _ : st) {
    hs.clear();
    const double t0 = NowNs();
    for (size_t i = 0; i < n; ++i) hs.push_back(host->StartRoutine(WaitForever()));
    total += NsSince(t0);
    st.PauseTiming();
    if (shuffledStop) std::shuffle(hs.begin(), hs.end(), rng);
    for (auto h : hs) host->StopRoutine(h);
    e.Tick(0.016f);  // drops the stopped routines' queue entries
    st.ResumeTiming();
  }
  Report(st, total / (static_cast<double>(st.iterations()) * static_cast<double>(n)), floorNs);
}

}  // namespace

// Args: routines, shuffled.
BENCHMARK(BM_RawResume)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Resume)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawCreate)->Arg(100000)->Unit(benchmark::kMicrosecond);
// Args: routines, stopped in shuffled order between passes.
BENCHMARK(BM_Start)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
