// Cloning and destroying a tree, against a floor in the same program: a plain
// loop that makes the same objects by hand (create, two components, fields
// assigned). Both run in every iteration, interleaved, so `vs_floor` holds on
// a noisy machine; times are this thread's CPU time. Allocations are counted
// by the global operator new below.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <new>

#include "bench/BenchClock.hpp"
#include "bench/BenchTree.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace {
size_t g_allocs = 0;
}

// Counting allocator for the whole program (every form routes here). GCC
// pairs the inlined malloc/free across new/delete and warns; they do match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++g_allocs;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace eng;

namespace {
using CloneSprite = benchtree::SpriteSized;
using CloneTicker = benchtree::Ticker;
SceneObject* MakeTree(Engine& e, int count) { return benchtree::MakeTree(e, count, true); }

// The floor: the same objects, made and filled by hand in preorder.
SceneObject* BuildByHand(Engine& e, const SceneObject& src, Transform* parent) {
  SceneObject* d = e.CreateObject(src.name(), parent);
  d->transform().setLocalPosition(src.transform().localPosition());
  if (auto* s = src.GetComponent<CloneSprite>()) {
    auto* c = d->AddComponent<CloneSprite>();
    c->color = s->color;
    c->sprite = parent;  // the copy's parent, as the clone remaps it
    c->material = s->material;
    c->sortingLayer = s->sortingLayer;
    c->order = s->order;
    c->mask = s->mask;
  }
  if (src.GetComponent<CloneTicker>()) d->AddComponent<CloneTicker>();
  for (Transform* ch : src.transform().children()) BuildByHand(e, ch->gameObject(), &d->transform());
  return d;
}

// This thread's CPU time: other processes sharing the pinned core do not count.
const auto Now = benchclock::NowSeconds;

void BM_CloneTree(benchmark::State& st) {
  Log::SetConsoleEnabled(false);
  const int n = static_cast<int>(st.range(0));
  Engine e;
  SceneObject* root = MakeTree(e, n);
  double clone = 0, floor = 0, destroy = 0;
  size_t cloneAllocs = 0, floorAllocs = 0;
  for (auto _ : st) {
    size_t a0 = g_allocs;
    auto t0 = Now();
    SceneObject* c = e.Clone(*root);
    auto t1 = Now();
    cloneAllocs += g_allocs - a0;
    benchmark::DoNotOptimize(c);
    e.DestroyImmediate(c);
    auto t2 = Now();
    st.PauseTiming();
    a0 = g_allocs;
    auto f0 = Now();
    SceneObject* h = BuildByHand(e, *root, nullptr);
    auto f1 = Now();
    floorAllocs += g_allocs - a0;
    e.DestroyImmediate(h);
    st.ResumeTiming();
    clone += (t1 - t0), destroy += (t2 - t1);
    floor += (f1 - f0);
  }
  const double per = static_cast<double>(st.iterations()) * n;
  st.counters["clone_ns"] = clone / per * 1e9;
  st.counters["floor_ns"] = floor / per * 1e9;
  st.counters["vs_floor"] = clone / floor;
  st.counters["destroy_ns"] = destroy / per * 1e9;
  st.counters["allocs"] = static_cast<double>(cloneAllocs) / per;
  st.counters["floor_allocs"] = static_cast<double>(floorAllocs) / per;
  st.counters["clone_ms"] = clone / static_cast<double>(st.iterations()) * 1e3;
}
BENCHMARK(BM_CloneTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
