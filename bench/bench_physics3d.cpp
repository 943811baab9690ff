// 3D physics costs: 1,000 boxes settling on a ground, per physics step,
// through the engine and as a plain Bullet program with the same bodies; and
// one character-controller move among 100 static boxes.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics3d/CharacterController.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {
constexpr int kSide = 10;        // 10 x 10 x 10 boxes
constexpr int kSettleSteps = 150;  // 3 s: falling, piling, most asleep at the end
constexpr float kStep = 0.02f;

// Box i of the pile: a loose grid above the ground, every layer offset a little.
Vector3 PilePosition(int i) {
  int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
  float off = (y % 2) * 0.3f;
  return {x * 1.2f - 6 + off, 0.6f + y * 1.1f, z * 1.2f - 6 + off};
}

struct EnginePile {
  std::unique_ptr<Engine> e;
  void Build() {
    e.reset();  // one engine at a time: the current one is a stack
    e = std::make_unique<Engine>();
    SceneObject* g = e->CreateObject("ground");
    g->transform().setPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->size = {100, 1, 100};
    for (int i = 0; i < kSide * kSide * kSide; ++i) {
      SceneObject* o = e->CreateObject("box");
      o->transform().setPosition(PilePosition(i));
      o->AddComponent<BoxCollider>();
      o->AddComponent<Rigidbody>();
    }
  }
};

void BM_Physics3D_PileSettling_Engine(benchmark::State& state) {
  LogCapture quiet;
  EnginePile pile;
  pile.Build();
  int steps = 0;
  for (auto _ : state) {
    if (steps == kSettleSteps) {
      state.PauseTiming();
      pile.Build();
      steps = 0;
      state.ResumeTiming();
    }
    pile.e->Tick(kStep);  // one frame of exactly one physics step
    ++steps;
  }
  state.SetLabel("per physics step, 1000 bodies");
}
BENCHMARK(BM_Physics3D_PileSettling_Engine)->Unit(benchmark::kMicrosecond);

// The same pile written directly against Bullet, reading every moving body's
// pose back after the step as a program that draws them would.
struct RawPile {
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btBoxShape groundShape{btVector3(50, 0.5f, 50)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btTransform> poses;
  ~RawPile() { Clear(); }
  void Clear() {
    for (auto& b : bodies) world->removeRigidBody(b.get());
    bodies.clear();
    world.reset();
  }
  void Build() {
    Clear();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity({0, -9.81f, 0});
    btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, &groundShape);
    auto ground = std::make_unique<btRigidBody>(gi);
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world->addRigidBody(ground.get());
    bodies.push_back(std::move(ground));
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < kSide * kSide * kSide; ++i) {
      btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, &boxShape, inertia);
      auto b = std::make_unique<btRigidBody>(ci);
      Vector3 p = PilePosition(i);
      b->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
      b->setDamping(0, 1.0f - std::pow(1.0f + 0.05f * kStep, -1.0f / kStep));
      world->addRigidBody(b.get());
      bodies.push_back(std::move(b));
    }
    poses.resize(bodies.size());
  }
  void Step() {
    world->stepSimulation(kStep, 0);
    for (size_t i = 1; i < bodies.size(); ++i)
      if (bodies[i]->isActive()) poses[i] = bodies[i]->getWorldTransform();
    benchmark::DoNotOptimize(poses.data());
  }
};

void BM_Physics3D_PileSettling_RawBullet(benchmark::State& state) {
  RawPile pile;
  pile.Build();
  int steps = 0;
  for (auto _ : state) {
    if (steps == kSettleSteps) {
      state.PauseTiming();
      pile.Build();
      steps = 0;
      state.ResumeTiming();
    }
    pile.Step();
    ++steps;
  }
  state.SetLabel("per physics step, 1000 bodies");
}
BENCHMARK(BM_Physics3D_PileSettling_RawBullet)->Unit(benchmark::kMicrosecond);

// A controller walking in a circle through a field of 100 boxes on a ground.
void BM_Physics3D_CharacterControllerMove(benchmark::State& state) {
  LogCapture quiet;
  Engine e;
  SceneObject* g = e.CreateObject("ground");
  g->transform().setPosition({0, -0.5f, 0});
  g->AddComponent<BoxCollider>()->size = {100, 1, 100};
  for (int i = 0; i < 100; ++i) {
    SceneObject* b = e.CreateObject("crate");
    b->transform().setPosition({(i % 10) * 4.0f - 18, 0.5f, (i / 10) * 4.0f - 18});
    b->AddComponent<BoxCollider>();
  }
  SceneObject* p = e.CreateObject("player");
  p->transform().setPosition({1, 1.08f, 1});
  auto* cc = p->AddComponent<CharacterController>();
  e.Tick(kStep);
  float a = 0;
  for (auto _ : state) {
    a += 0.01f;
    float vy = cc->isGrounded() ? -1.0f : -5.0f;
    cc->Move(Vector3{std::cos(a) * 5, vy, std::sin(a) * 5} * kStep);
  }
  state.SetLabel("one Move, 100 static boxes");
}
BENCHMARK(BM_Physics3D_CharacterControllerMove);

}  // namespace
