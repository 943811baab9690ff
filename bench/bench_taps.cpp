// A tap over the colouring game's kind of drawing: 10,000 small sprite
// colliders (two layers of a 100 x 50 grid, as the scene's drawing and its
// colour copy), a grown reveal mask over all of them (a collider with no tap
// hook), and one tap trigger. The tap target query at a point inside the
// mask, and a whole frame with a tap in it (input, the taps phase, every
// other phase of a scene with nothing else to do). Times are thread CPU time.
#include <benchmark/benchmark.h>

#include "bench/BenchClock.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace {

class BenchTapProbe : public eng::Behaviour {
  CG_OBJECT(BenchTapProbe)
 public:
  int taps = 0;
  void OnTapped() override { ++taps; }
};
CG_DEFINE_TYPE(BenchTapProbe, eng::Behaviour, "BenchTapProbe") {}

constexpr int kColumns = 100, kRows = 50;
constexpr float kSpacing = 0.2f;

struct Drawing {
  eng::Engine e;
  BenchTapProbe* trigger = nullptr;
  eng::Vector2 tapScreen;
  Drawing() {
    eng::Screen::SetSize(720, 1280);
    eng::SceneObject* cam = e.CreateObject("cam");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 6;
    for (int layer = 0; layer < 2; ++layer)
      for (int i = 0; i < kColumns * kRows; ++i) {
        eng::SceneObject* o = e.CreateObject("sprite");
        o->transform().setPosition({(static_cast<float>(i % kColumns) - kColumns / 2) * kSpacing,
                                    (static_cast<float>(i / kColumns) - kRows / 2) * kSpacing, 0});
        auto* sr = o->AddComponent<eng::SpriteRenderer>();
        sr->sortingOrder = layer;
        auto* c = o->AddComponent<eng::CircleCollider2D>();
        c->setRadius(0.15f);  // neighbours overlap, as the drawing's parts do
        c->isTrigger = true;
      }
    eng::SceneObject* mask = e.CreateObject("mask");
    mask->AddComponent<eng::CircleCollider2D>()->setRadius(20);
    eng::SceneObject* t = e.CreateObject("trigger");
    t->transform().setPosition({0.3f, 0.3f, 0});
    t->AddComponent<eng::SpriteRenderer>()->sortingOrder = 5;
    t->AddComponent<eng::CircleCollider2D>()->setRadius(0.5f);
    trigger = t->AddComponent<BenchTapProbe>();
    eng::Vector3 s = eng::Camera::main()->WorldToScreenPoint({0.31f, 0.29f, 0});
    tapScreen = {s.x, s.y};
    e.Tick(0.02f);
  }
};

void BM_TapTargetOverDrawing(benchmark::State& state) {
  eng::Log::SetConsoleEnabled(false);
  Drawing d;
  auto& world = eng::Physics2DWorld::Get();
  eng::Vector3 w = eng::Camera::main()->ScreenToWorldPoint({d.tapScreen.x, d.tapScreen.y, 0});
  for (auto _ : state) {
    double t0 = benchclock::NowSeconds();
    benchmark::DoNotOptimize(world.TapTarget({w.x, w.y}));
    state.SetIterationTime(benchclock::NowSeconds() - t0);
  }
  state.counters["hits"] = static_cast<double>(world.OverlapPointAll({w.x, w.y}).size());
  eng::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_TapTargetOverDrawing)->Unit(benchmark::kMicrosecond)->UseManualTime();

// One frame with a tap in it (the tap's release lands in the next frame).
void BM_FrameWithATap(benchmark::State& state) {
  eng::Log::SetConsoleEnabled(false);
  Drawing d;
  auto& in = d.e.System<eng::InputSystem>();
  for (auto _ : state) {
    double t0 = benchclock::NowSeconds();
    in.QueuePointerTap(d.tapScreen.x, d.tapScreen.y);
    d.e.Tick(0.02f);
    state.SetIterationTime(benchclock::NowSeconds() - t0);
  }
  if (d.trigger->taps != static_cast<int>(state.iterations())) state.SkipWithError("a tap missed the trigger");
  eng::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_FrameWithATap)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
