// BezierPath queries on a closed 10-segment loop: closest point and closest
// distance for points scattered around it, point and rotation at a distance.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"

namespace {

using eng::Vector3;
using SorvelLibrary::Tools::Paths::BezierPath;

struct Fixture {
  eng::Engine e;
  BezierPath* path = nullptr;
  std::vector<Vector3> queries;
  Fixture() {
    path = e.CreateObject("Path")->AddComponent<BezierPath>();
    const int n = 10;
    // i may be -1 or above n, since the angle simply runs on round the circle. The factors 3 and 2
    // are whole numbers, so at(n) meets at(0) apart from rounding.
    auto at = [&](int i) {
      float a = 6.2831853f * static_cast<float>(i) / n;
      float r = 30 + 6 * std::sin(3 * a);
      return Vector3{r * std::cos(a), 2 * std::sin(2 * a), r * std::sin(a)};
    };
    // Each pass adds an anchor and two handles, 30 points in all. The segment's end anchor comes
    // from the next pass, or from the first point for the last segment. Handles on both sides of
    // an anchor use the same neighbour difference, so the curve has no corner there.
    for (int i = 0; i < n; ++i) {
      path->controlPoints.push_back(at(i));
      path->controlPoints.push_back(at(i) + (at(i + 1) - at(i - 1)) * (1.0f / 6));
      path->controlPoints.push_back(at(i + 1) - (at(i + 2) - at(i)) * (1.0f / 6));
    }
    path->isClosed = true;
    // The fixed seed gives each benchmark the same queries, inside and outside the loop. Their
    // count is a power of two, so masking with 1023 wraps the index.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> xz(-45, 45), y(-3, 3);
    for (int i = 0; i < 1024; ++i) queries.push_back({xz(rng), y(rng), xz(rng)});
    (void)path->length();  // builds the table
  }
};

void BM_PathClosestPoint(benchmark::State& state) {
  Fixture f;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.path->GetClosestPointOnPath(f.queries[i++ & 1023]));
}
BENCHMARK(BM_PathClosestPoint);

void BM_PathClosestDistance(benchmark::State& state) {
  Fixture f;
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.path->GetClosestDistanceAlongPath(f.queries[i++ & 1023]));
}
BENCHMARK(BM_PathClosestDistance);

void BM_PathRotationAtDistance(benchmark::State& state) {
  Fixture f;
  // Not wrapped at the path's length, so long runs also ask for distances beyond it.
  float d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.path->GetRotationAtDistance(d));
    d += 0.37f;
  }
}
BENCHMARK(BM_PathRotationAtDistance);

}  // namespace

BENCHMARK_MAIN();
