// Two engines in one process: every object reports to the engine running its
// scene, whichever engine is current, and no destroyed engine stays current.
#include <gtest/gtest.h>

#include <memory>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Routine.hpp"

using namespace eng;

namespace {

class Counter : public Behaviour {
  CG_OBJECT(Counter)
 public:
  int enables = 0, disables = 0, frames = 0, routineSteps = 0;
  // Recorded during the frame, since the current engine changes back once Tick returns.
  Engine* tickedBy = nullptr;
  void OnEnabled() override { ++enables; }
  void OnDisabled() override { ++disables; }
  void OnFrame() override {
    ++frames;
    tickedBy = Engine::CurrentOrNull();
  }
  Routine Count() {
    for (;;) {
      ++routineSteps;
      co_await NextFrame{};
    }
  }
};
CG_DEFINE_TYPE(Counter, Behaviour, "TwoEnginesCounter") {}

enum class Order { FirstBuiltFirst, LastBuiltFirst };

class TwoEngines : public ::testing::TestWithParam<Order> {};

TEST_P(TwoEngines, ObjectsReportToTheirOwnEngineAndNoDestroyedEngineStaysCurrent) {
  // An engine left alive by an earlier test would upset the checks of the current engine below.
  ASSERT_EQ(Engine::CurrentOrNull(), nullptr);
  auto a = std::make_unique<Engine>();
  Counter* c = a->CreateObject("A's")->AddComponent<Counter>();
  auto b = std::make_unique<Engine>();
  ASSERT_EQ(Engine::CurrentOrNull(), b.get()) << "the most recently built engine is current";
  EXPECT_EQ(Engine::Of(*c), a.get());

  // Toggled, disabled and given a routine while B is current: all of it is A's.
  c->gameObject().SetActive(false);
  c->gameObject().SetActive(true);
  c->setEnabled(false);
  c->setEnabled(true);
  // Enabled by AddComponent, SetActive(true) and setEnabled(true); the disables have no such first
  // call, hence 2.
  EXPECT_EQ(c->enables, 3);
  EXPECT_EQ(c->disables, 2);
  RoutineHandle h = c->StartRoutine(c->Count());
  EXPECT_TRUE(a->routines().IsRunning(h));
  EXPECT_FALSE(b->routines().IsRunning(h));
  // Starting runs the routine to its first wait, which counts the first step; the two ticks of A
  // below bring it to 3.
  EXPECT_EQ(c->routineSteps, 1);

  b->Tick(0.02f);
  EXPECT_EQ(c->frames, 0) << "B's frame loop never visits A's objects";
  EXPECT_EQ(c->routineSteps, 1);
  a->Tick(0.02f);
  a->Tick(0.02f);
  EXPECT_EQ(c->frames, 2);
  EXPECT_EQ(c->tickedBy, a.get()) << "inside A's tick, A is current";
  EXPECT_EQ(c->routineSteps, 3);
  EXPECT_EQ(Engine::CurrentOrNull(), b.get()) << "after A's tick, the last built is current again";

  // Systems that components join on enable are their own engine's too.
  auto* cam = a->CreateObject("A's camera")->AddComponent<Camera>();
  ASSERT_NE(a->FindSystem<RenderRegistry>(), nullptr);
  EXPECT_EQ(a->FindSystem<RenderRegistry>()->cameras().size(), 1u);
  // Looking a system up does not create it: B has had no camera, so it has no registry.
  EXPECT_EQ(b->FindSystem<RenderRegistry>(), nullptr);
  cam->gameObject().SetActive(false);
  EXPECT_TRUE(a->FindSystem<RenderRegistry>()->cameras().empty());

  // A clone lands in A's scene and reports to A.
  SceneObject* copy = a->Clone(c->gameObject());
  EXPECT_EQ(Engine::Of(*copy), a.get());
  copy->SetActive(false);
  // c already stands at 2, so 1 shows that the copy's counters started from zero and that
  // disabling it was counted once.
  EXPECT_EQ(copy->GetComponent<Counter>()->disables, 1);

  if (GetParam() == Order::FirstBuiltFirst) {
    // c and copy die with A, so this branch must not touch them.
    a.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), b.get());
    b->Tick(0.02f);
    b.reset();
  } else {
    b.reset();
    EXPECT_EQ(Engine::CurrentOrNull(), a.get()) << "falls back to the remaining live engine";
    c->gameObject().SetActive(false);
    // c belongs to A, which is still alive: two disables before, one more now.
    EXPECT_EQ(c->disables, 3);
    a->Tick(0.02f);
    a.reset();
  }
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr) << "no engine left, none current";
}

// The last-built engine is current, so one order first destroys an engine that is not current and
// the other the current one.
INSTANTIATE_TEST_SUITE_P(BothOrders, TwoEngines, ::testing::Values(Order::FirstBuiltFirst, Order::LastBuiltFirst),
                         [](const auto& info) {
                           // The name replaces the bare index in the test's output.
                           return info.param == Order::FirstBuiltFirst ? "FirstBuiltFirst" : "LastBuiltFirst";
                         });

}  // namespace
