// Cost of one call of each easing curve, and of calling a curve through an
// EaseMethod the way a running operation does every frame.
#include "toolkit/Core/EaseMethod.hpp"
#include "toolkit/EasingTools/Easing.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using SorvelLibrary::Core::EaseMethod;
using SorvelLibrary::Core::EasingTools::Easing;

constexpr std::size_t kInputs = 1024;  // power of two: index by mask

// Progress values spread over [0, 1.05], as operations feed them, including
// the step that passes 1. A fixed generator keeps runs comparable.
const std::vector<float>& Inputs() {
  static const std::vector<float> inputs = [] {
    std::vector<float> v(kInputs);
    std::uint32_t state = 12345u;
    for (float& x : v) {
      state = state * 1664525u + 1013904223u;
      x = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 1.05f;
    }
    return v;
  }();
  return inputs;
}

template <float (*Ease)(float)>
void BM_Curve(benchmark::State& state) {
  const std::vector<float>& inputs = Inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    float result = Ease(inputs[i++ & (kInputs - 1)]);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

#define CURVE(name) BENCHMARK(BM_Curve<&Easing::name>)->Name(#name)
CURVE(EaseLinear);
CURVE(EaseInSine);
CURVE(EaseOutSine);
CURVE(EaseInOutSine);
CURVE(EaseInQuad);
CURVE(EaseOutQuad);
CURVE(EaseInOutQuad);
CURVE(EaseInCubic);
CURVE(EaseOutCubic);
CURVE(EaseInOutCubic);
CURVE(EaseInQuart);
CURVE(EaseOutQuart);
CURVE(EaseInOutQuart);
CURVE(EaseInQuint);
CURVE(EaseOutQuint);
CURVE(EaseInOutQuint);
CURVE(EaseInExpo);
CURVE(EaseOutExpo);
CURVE(EaseInOutExpo);
CURVE(EaseInCirc);
CURVE(EaseOutCirc);
CURVE(EaseInOutCirc);
CURVE(EaseInBack);
CURVE(EaseOutBack);
CURVE(EaseInOutBack);
CURVE(EaseInElastic);
CURVE(EaseOutElastic);
CURVE(EaseInOutElastic);
CURVE(EaseInBounce);
CURVE(EaseOutBounce);
CURVE(EaseInOutBounce);
#undef CURVE

// 100,000 operations, each with its own ease (a mix of plain curves and a
// few bound callables), each eased once per "frame": the per-frame cost the
// operations will pay for easing.
void BM_EaseMethodFrame(benchmark::State& state) {
  constexpr std::size_t kOperations = 100000;
  const EaseMethod::Function curves[] = {Easing::EaseLinear, Easing::EaseOutQuad,
                                         Easing::EaseInOutSine, Easing::EaseOutBack,
                                         Easing::EaseOutBounce, Easing::EaseInOutCubic};
  const float gain = 0.5f;
  std::vector<EaseMethod> eases;
  eases.reserve(kOperations);
  for (std::size_t i = 0; i < kOperations; ++i) {
    if (i % 16 == 15) {
      eases.emplace_back([&gain](float x) { return x * gain; });
    } else {
      eases.emplace_back(curves[i % std::size(curves)]);
    }
  }
  const std::vector<float>& inputs = Inputs();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kOperations; ++i) {
      float factor = eases[i](inputs[i & (kInputs - 1)]);
      benchmark::DoNotOptimize(factor);
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_EaseMethodFrame)->Unit(benchmark::kMicrosecond);

void BM_EaseMethodPlain(benchmark::State& state) {
  const EaseMethod ease = Easing::EaseOutQuad;
  const std::vector<float>& inputs = Inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    float result = ease(inputs[i++ & (kInputs - 1)]);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_EaseMethodPlain);

void BM_EaseMethodBound(benchmark::State& state) {
  struct Curve {
    float gain;
    float Evaluate(float x) const { return x * gain; }
  } curve{0.5f};
  const EaseMethod ease = [&curve](float x) { return curve.Evaluate(x); };
  const std::vector<float>& inputs = Inputs();
  std::size_t i = 0;
  for (auto _ : state) {
    float result = ease(inputs[i++ & (kInputs - 1)]);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_EaseMethodBound);

}  // namespace
