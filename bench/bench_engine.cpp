// Engine core costs: the frame loop's per-behaviour overhead (cloning and
// teardown: bench_clone, bench_scene_load; routines: bench_routines).
#include <benchmark/benchmark.h>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

namespace {
// A component about the size of a sprite renderer.
class SpriteSized : public Behaviour {
  CG_OBJECT(SpriteSized)
 public:
  Color color{1, 1, 1, 1};
  Ref<Object> sprite, material;
  std::string sortingLayer = "Default";
  int order = 0;
  int mask = 0;
};
CG_DEFINE_TYPE(SpriteSized, Behaviour, "BenchSpriteSized") {
  b.field("color", &SpriteSized::color);
  b.field("sprite", &SpriteSized::sprite);
  b.field("material", &SpriteSized::material);
  b.field("sortingLayer", &SpriteSized::sortingLayer);
  b.field("order", &SpriteSized::order);
  b.field("mask", &SpriteSized::mask);
}

class Ticker : public Behaviour {
  CG_OBJECT(Ticker)
 public:
  int n = 0;
  void OnFrame() override { ++n; }
};
CG_DEFINE_TYPE(Ticker, Behaviour, "BenchTicker") {}

SceneObject* MakeTree(Engine& e, int count) {
  SceneObject* root = e.CreateObject("root");
  std::vector<SceneObject*> level{root};
  int made = 1;
  while (made < count) {
    std::vector<SceneObject*> next;
    for (SceneObject* p : level) {
      for (int k = 0; k < 10 && made < count; ++k, ++made) {
        SceneObject* o = e.CreateObject("n", &p->transform());
        o->AddComponent<SpriteSized>();
        o->AddComponent<Ticker>();
        next.push_back(o);
      }
    }
    level.swap(next);
  }
  return root;
}
}  // namespace

static void BM_Tick10kBehaviours(benchmark::State& st) {
  Log::SetConsoleEnabled(false);
  Engine e;
  MakeTree(e, 10000);
  e.Tick(0.016f);
  for (auto _ : st) e.Tick(0.016f);
  st.counters["per_behaviour"] = benchmark::Counter(10000,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_Tick10kBehaviours)->Unit(benchmark::kMicrosecond);
