// One frame of a particle system at 10,000 live particles: simulate (age,
// move, retire and re-emit at a steady rate) and collect (one quad per
// particle into the batcher's vertex and index arrays), per particle.
// Each part alone too, to see which one a change moved.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/QuadBatch.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

namespace {

constexpr int kParticles = 10000;
constexpr float kDt = 1.0f / 60;

// A steady state: as many born per second as die, every stage in use.
struct Setup {
  eng::Engine engine;
  eng::ParticleSystem* ps = nullptr;
  std::vector<eng::DrawVertex> verts;
  std::vector<uint32_t> indices;
  Setup() {
    auto* o = engine.CreateObject("Fx");
    o->transform().setPosition({1, 2, 0});
    o->transform().setLocalEulerAngles({0, 0, 30});
    ps = o->AddComponent<eng::ParticleSystem>();
    ps->playOnAwake = false;
    ps->maxParticles = kParticles;
    ps->startLifetime = {1.5f, 2.5f};
    ps->rateOverTime = kParticles / 2.0f;
    ps->startSpeed = {1, 4};
    ps->startSize = {0.1f, 0.3f};
    ps->startRotation = {0, 360};
    ps->rotationSpeed = {-90, 90};
    ps->gravity = {0, -3};
    ps->colorOverLifetime = eng::Gradient({{eng::Color::white(), 0}, {eng::Color::red(), 1}}, {{1, 0}, {0, 1}});
    ps->sizeOverLifetime = eng::AnimationCurve::Linear(0, 1, 1, 0.2f);
    ps->randomSeed = 1;
    ps->Play();
    ps->Emit(kParticles);
    for (int i = 0; i < 60; ++i) ps->Simulate(kDt);
    verts.reserve(kParticles * 4);
    indices.reserve(kParticles * 6);
  }
  void collect() {
    verts.clear();
    indices.clear();
    eng::AppendParticleQuads(*ps, {0, 0, 1, 1}, 1, verts, indices);
  }
};

void Report(benchmark::State& state, const Setup& s) {
  state.counters["particles"] = s.ps->particleCount();
  state.counters["ns/particle"] = benchmark::Counter(static_cast<double>(state.iterations()) * kParticles,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParticleFrame(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    s.ps->Simulate(kDt);
    s.collect();
    benchmark::DoNotOptimize(s.verts.data());
  }
  Report(state, s);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_ParticleSimulate(benchmark::State& state) {
  Setup s;
  for (auto _ : state) s.ps->Simulate(kDt);
  Report(state, s);
}
BENCHMARK(BM_ParticleSimulate)->Unit(benchmark::kMicrosecond);

void BM_ParticleCollect(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    s.collect();
    benchmark::DoNotOptimize(s.verts.data());
  }
  Report(state, s);
}
BENCHMARK(BM_ParticleCollect)->Unit(benchmark::kMicrosecond);

}  // namespace
