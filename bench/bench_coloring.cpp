// The coloring scene with a drawing of 5,000 sprites: from scene start to the
// end of the first frame (the colour clone and the layer set-up), and one
// frame while a mask grows across the drawing (contacts and fade tweens),
// against a plain Box2D program with the same bodies.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "coloring/CameraScript.hpp"
#include "coloring/RevealTriggers.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/render/Material.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/tween/TweenSystem.hpp"

namespace {
using nlohmann::json;
constexpr int kSprites = 5000;
constexpr int kColumns = 100;  // 100 x 50 sprites, 0.2 units apart
constexpr float kSpacing = 0.2f;

std::string WriteScene() {
  static std::string path;
  if (!path.empty()) return path;
  json sprites = json::array();
  for (int i = 0; i < kSprites; ++i) {
    float x = (static_cast<float>(i % kColumns) - kColumns / 2) * kSpacing;
    float y = (static_cast<float>(i / kColumns) - kSprites / kColumns / 2) * kSpacing;
    sprites.push_back({{"name", "S" + std::to_string(i)},
                       {"position", {x, y, 0}},
                       {"components", {{{"type", "SpriteRenderer"}, {"sprite", "bench/dot.png"}}}}});
  }
  json mask = {{"id", 11},
               {"name", "Mask"},
               {"tag", "Trigger"},
               {"active", false},
               {"components",
                {{{"type", "SpriteMask"}, {"sprite", "bench/dot.png"}},
                 {{"type", "CircleCollider2D"}, {"radius", 0.5}, {"isTrigger", true}},
                 {{"type", "Body2D"}, {"gravityScale", 0}}}}};
  json circle = {
      {"id", 12},
      {"name", "CircleEffect"},
      {"active", false},
      {"components", {{{"type", "SpriteRenderer"}, {"sprite", "bench/dot.png"}, {"material", "bench/fade.mat.json"}}}}};
  json objects = {
      {{"id", 1},
       {"name", "Main Camera"},
       {"tag", "MainCamera"},
       {"position", {0, 0, -10}},
       {"components",
        {{{"type", "Camera"}, {"orthographicSize", 5}},
         {{"type", "CameraScript"}, {"borderSprite", 3}, {"checkPointsParent", 4}, {"allTriggers", {10}}}}}},
      {{"id", 2},
       {"name", "Drawing"},
       {"tag", "Uncolor"},
       {"components",
        {{{"type", "AnimatorFinder"}, {"newMat", "bench/grey.mat.json"}, {"newMat1", "bench/color.mat.json"}}}},
       {"children", sprites}},
      {{"id", 3},
       {"name", "Border"},
       {"scale", {40, 20, 1}},
       {"components", {{{"type", "SpriteRenderer"}, {"sprite", "bench/dot.png"}}}}},
      {{"id", 4}, {"name", "Checkpoints"}},
      {{"id", 10},
       {"name", "Trigger0"},
       {"components",
        {{{"type", "ColoringScript"}, {"scaleSize", 40}, {"duration", 100}},
         {{"type", "CircleCollider2D"}, {"radius", 0.5}}}},
       {"children", {mask, circle}}}};
  path =
      (std::filesystem::temp_directory_path() / ("cg_bench_coloring_" + std::to_string(::getpid()) + ".json")).string();
  std::ofstream(path) << json{{"name", "Coloring"}, {"objects", objects}}.dump();
  return path;
}

void Prepare(eng::Engine& e) {
  auto& p = eng::Project::Current();
  for (const char* t : {"Uncolor", "Color", "Color2", "Effect", "Trigger"}) p.AddTag(t);
  p.sortingLayers = {"Default", "6", "5"};
  eng::Screen::SetSize(720, 1280);
  auto& db = e.assets();
  auto* tex = db.Add(std::make_unique<eng::Texture>(10, 10, eng::Color::white()), "bench/dot.png");
  db.Add(eng::Sprite::Create(*tex), "bench/dot.png");  // 0.1 units
  for (const char* m : {"bench/grey.mat.json", "bench/color.mat.json", "bench/fade.mat.json"}) {
    auto mat = std::make_unique<eng::Material>("Sprites/Default");
    mat->SetFloat("_FadeAmount", 0);
    db.Add(std::move(mat), m);
  }
  e.buildList() = {WriteScene()};
}

// Loading the scene file and running the first frame (the clone of 5,000
// sprites and both layers' set-up); the next two frames add the colliders.
void BM_SceneStartToFirstFrame(benchmark::State& state) {
  eng::Log::SetConsoleEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    {
      eng::Engine e;
      eng::InstallSceneFileLoader(e);
      Prepare(e);
      state.ResumeTiming();
      e.LoadSceneNow(0);
      e.Tick(1.0f / 60);
      benchmark::DoNotOptimize(e.activeScene().objects().size());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  eng::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_SceneStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SceneStartUntilCollidersReady(benchmark::State& state) {
  eng::Log::SetConsoleEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    {
      eng::Engine e;
      eng::InstallSceneFileLoader(e);
      Prepare(e);
      state.ResumeTiming();
      e.LoadSceneNow(0);
      for (int i = 0; i < 3; ++i) e.Tick(1.0f / 60);
      state.counters["colliders"] = static_cast<double>(eng::Physics2DWorld::Get().colliderCount());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  eng::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_SceneStartUntilCollidersReady)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: a plain Box2D program with the same bodies - one static circle
// sensor per sprite collider (both layers), the trigger's static circle, and the mask
// as a dynamic sensor created first (a low broad-phase id, as the engine
// gives it) whose radius follows the same growth - recording each contact.
class RawMaskWorld : b2ContactListener {
 public:
  RawMaskWorld() : world_({0, -9.81f}) {
    world_.SetAllowSleeping(false);
    world_.SetContinuousPhysics(false);
    world_.SetContactListener(this);
    b2BodyDef md;
    md.type = b2_dynamicBody;
    md.gravityScale = 0;
    mask_ = world_.CreateBody(&md);
    b2CircleShape ms;
    ms.m_radius = 0;
    b2FixtureDef mf;
    mf.shape = &ms;
    mf.isSensor = true;
    mf.density = 1;
    maskShape_ = static_cast<b2CircleShape*>(mask_->CreateFixture(&mf)->GetShape());
    auto addStatic = [&](float x, float y, float r, bool sensor) {
      b2BodyDef d;
      d.position = {x, y};
      b2CircleShape c;
      c.m_radius = r;
      b2FixtureDef f;
      f.shape = &c;
      f.isSensor = sensor;
      world_.CreateBody(&d)->CreateFixture(&f);
    };
    addStatic(0, 0, 0.5f, false);
    for (int layer = 0; layer < 2; ++layer)
      for (int i = 0; i < kSprites; ++i)
        addStatic((static_cast<float>(i % kColumns) - kColumns / 2) * kSpacing,
                  (static_cast<float>(i / kColumns) - kSprites / kColumns / 2) * kSpacing, 0.05f, true);
  }
  // One step of `dt` with the mask at `radius`.
  void Step(float radius, float dt) {
    maskShape_->m_radius = radius;
    mask_->SetTransform(mask_->GetPosition(), 0);  // refreshes the mask's proxy now
    world_.Step(dt, 8, 3);
    contacts += events_.size();
    events_.clear();
  }
  size_t contacts = 0;

 private:
  void BeginContact(b2Contact* c) override { events_.push_back({c->GetFixtureA(), c->GetFixtureB(), true}); }
  void EndContact(b2Contact* c) override { events_.push_back({c->GetFixtureA(), c->GetFixtureB(), false}); }
  struct Event {
    b2Fixture *a, *b;
    bool begin;
  };
  b2World world_;
  b2Body* mask_ = nullptr;
  b2CircleShape* maskShape_ = nullptr;
  std::vector<Event> events_;
};

// One frame at 50 fps (one physics step each) while the mask grows from the
// middle of the drawing: sync of 10,000 sprite colliders, contacts, fade
// tweens. The floor's step runs right after each frame, so both see the same
// machine; x_raw_box2d is the frame's time over the floor's.
void BM_FrameWhileMaskGrows(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  eng::Log::SetConsoleEnabled(false);
  eng::Engine e;
  eng::InstallSceneFileLoader(e);
  Prepare(e);
  e.LoadSceneNow(0);
  for (int i = 0; i < 5; ++i) e.Tick(0.02f);
  e.FindObjectOfType<ColoringScript>()->DoTheColoring();  // 0 -> 40 over 100 s (default ease)
  e.Tick(0.02f);
  RawMaskWorld floor;
  int frames = 0;
  double frameS = 0, floorS = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    e.Tick(0.02f);
    auto t1 = Clock::now();
    ++frames;
    float grown = 40 * eng::EaseValue(eng::Ease::OutQuad, static_cast<float>(frames + 1) * 0.02f / 100);
    floor.Step(0.5f * grown, 0.02f);
    auto t2 = Clock::now();
    double f = std::chrono::duration<double>(t1 - t0).count();
    frameS += f;
    floorS += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(f);
  }
  auto& tw = eng::TweenSystem::Current();
  state.counters["tweens_running"] = static_cast<double>(tw.activeCount());
  state.counters["colliders"] = static_cast<double>(eng::Physics2DWorld::Get().colliderCount());
  state.counters["frames"] = frames;
  state.counters["floor_contacts"] = static_cast<double>(floor.contacts);
  state.counters["floor_ms"] = 1e3 * floorS / frames;
  state.counters["x_raw_box2d"] = frameS / floorS;
  eng::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_FrameWhileMaskGrows)->Unit(benchmark::kMillisecond)->Iterations(3000)->UseManualTime();

}  // namespace
