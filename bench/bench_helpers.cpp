// The studio helpers next to their floors: the breadth-first name search over
// a 10,000-node tree against a plain queue loop over the same transforms, and
// the three shuffles of 1,000,000 ints against plain Fisher-Yates loops with
// the same generator kind.
#include <benchmark/benchmark.h>

#include <deque>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/scene/SceneObject.hpp"
#include "helpers/Extensions/LINQExtensions.hpp"
#include "helpers/Extensions/ShuffleListExtensions.hpp"
#include "helpers/Extensions/TransformExtensions.hpp"

namespace {

constexpr int kNodes = 10000;

// 10,000 nodes filled level by level, four children each, names "n0".."n9999"
// in breadth-first order, so the last name is the worst case for the search.
struct Tree {
  eng::Engine engine;
  eng::Transform* root = nullptr;
  Tree() {
    std::vector<eng::Transform*> all;
    root = &engine.CreateObject("n0")->transform();
    all.push_back(root);
    // The parent index (i - 1) / 4 puts nodes 1 to 4 under 0 and nodes 5 to 8 under 1. It is below
    // i for each i, so the parent is already in the list.
    for (int i = 1; i < kNodes; ++i)
      all.push_back(&engine.CreateObject("n" + std::to_string(i), all[static_cast<size_t>((i - 1) / 4)])->transform());
  }
};

// Built on the first call and kept until the program ends, so both searches walk the same nodes
// and neither times the building.
Tree& SharedTree() {
  static Tree t;
  return t;
}

void BM_FindDeepChildBreadth(benchmark::State& state) {
  Tree& t = SharedTree();
  const std::string name = "n" + std::to_string(kNodes - 1);
  for (auto _ : state) benchmark::DoNotOptimize(TransformDeepChildExtension::FindDeepChildBreadth(*t.root, name));
  // The wanted name sits on the last node, so one search counts as kNodes items.
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_FindDeepChildBreadth)->Unit(benchmark::kMicrosecond);

// The floor: a plain breadth-first loop with a standard queue.
void BM_PlainBreadthFirst(benchmark::State& state) {
  Tree& t = SharedTree();
  const std::string name = "n" + std::to_string(kNodes - 1);
  for (auto _ : state) {
    // A new queue for each search, so its allocations are part of the floor.
    std::deque<eng::Transform*> queue{t.root};
    eng::Transform* found = nullptr;
    while (!queue.empty()) {
      eng::Transform* x = queue.front();
      queue.pop_front();
      if (x->name() == name) {
        found = x;
        break;
      }
      // Children join at the back, so a whole level is compared before the next one starts.
      for (eng::Transform* c : x->children()) queue.push_back(c);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_PlainBreadthFirst)->Unit(benchmark::kMicrosecond);

constexpr int kInts = 1000000;

std::vector<int> Ints() {
  std::vector<int> v(kInts);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

void BM_ShuffleList(benchmark::State& state) {
  std::vector<int> v = Ints();
  for (auto _ : state) {
    // The list is not put back in order between iterations: each shuffle starts from the previous
    // result, which keeps a refill out of the timing.
    ShuffleListExtensions::Shuffle(v);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_ShuffleList)->Unit(benchmark::kMillisecond);

void BM_ShuffleArray(benchmark::State& state) {
  std::vector<int> v = Ints();
  for (auto _ : state) {
    // The span is a view of v, so the elements are shuffled in place and not copied.
    ShuffleListExtensions::Shuffle(std::span<int>(v));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_ShuffleArray)->Unit(benchmark::kMillisecond);

void BM_ShuffleEngineRandom(benchmark::State& state) {
  std::vector<int> v = Ints();
  for (auto _ : state) {
    LINQExtensions::Shuffle(v);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_ShuffleEngineRandom)->Unit(benchmark::kMillisecond);

// Floors: Fisher-Yates loops written out, with the generator kind of each shuffle above.
void BM_PlainFisherYatesInt(benchmark::State& state) {
  std::vector<int> v = Ints();
  // Seeded once outside the loop: runs repeat the same draws, while each iteration continues the
  // sequence.
  std::mt19937_64 g(12345);
  for (auto _ : state) {
    for (int n = kInts; n > 1;) {
      // Both bounds are inclusive, hence n - 1. With n = 5, k is 0 to 4, n drops to 4 and v[k]
      // trades places with v[4], which is then final. k may equal the new n, a swap with itself.
      int k = std::uniform_int_distribution<int>(0, n - 1)(g);
      --n;
      std::swap(v[static_cast<size_t>(k)], v[static_cast<size_t>(n)]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_PlainFisherYatesInt)->Unit(benchmark::kMillisecond);

void BM_PlainFisherYatesDouble(benchmark::State& state) {
  std::vector<int> v = Ints();
  std::mt19937_64 g(12345);
  for (auto _ : state) {
    for (int i = 0; i < kInts; ++i) {
      // The shift keeps 53 bits, as many as a double holds exactly, so d is at least 0 and below
      // 1. The index below therefore stays under kInts: at i = 999998 two places are left, and d =
      // 0.75 gives 1.5, cut to 1, so the swap is with 999999.
      double d = static_cast<double>(g() >> 11) * 0x1.0p-53;
      std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(i + static_cast<int>(d * (kInts - i)))]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_PlainFisherYatesDouble)->Unit(benchmark::kMillisecond);

void BM_PlainFisherYatesEngineRandom(benchmark::State& state) {
  std::vector<int> v = Ints();
  for (auto _ : state) {
    for (int n = kInts; n > 1;) {
      // The loop needs Range to leave out its upper bound: k = n on the first pass would index one
      // past the end of v.
      int k = eng::Random::Range(0, n);
      --n;
      std::swap(v[static_cast<size_t>(k)], v[static_cast<size_t>(n)]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_PlainFisherYatesEngineRandom)->Unit(benchmark::kMillisecond);

}  // namespace
