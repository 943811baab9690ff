// The routine scheduler's slot table and frame pool: reuse order, handles that
// outlive their routine, and the rules that touch a routine mid-step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/LowestFreeSet.hpp"
#include "engine/runtime/Routine.hpp"

using namespace eng;

namespace {
class RoutineHost : public Behaviour {
  CG_OBJECT(RoutineHost)
 public:
  void OnFrame() override { log.push_back("onframe"); }
  std::vector<std::string> log;
};
CG_DEFINE_TYPE(RoutineHost, Behaviour, "RoutineSchedulerTestHost") {}

Routine Forever() {
  // Ends only when stopped or destroyed, so a test decides when its slot and frame are given back.
  for (;;) co_await NextFrame{};
}
// The name is taken by value so the suspended routine keeps its own copy; the log is a pointer and
// must outlive the routine.
Routine Steps(std::vector<std::string>* log, std::string name) {
  for (;;) {
    log->push_back(name);
    co_await NextFrame{};
  }
}
}  // namespace

TEST(LowestFreeSet, HandsOutTheLowestIndexWhateverTheInsertOrder) {
  LowestFreeSet s;
  for (uint32_t i : {130u, 3u, 64u, 200u, 0u, 63u}) s.insert(i);
  EXPECT_TRUE(s.contains(64));
  std::vector<uint32_t> got;
  got.push_back(s.takeLowest());
  got.push_back(s.takeLowest());
  s.insert(1);  // lower than the cursor's word position is still found
  s.erase(200);
  while (!s.empty()) got.push_back(s.takeLowest());
  // After 0 and 3 are taken, 1 joins and 200 leaves, so the loop drains 1, 63, 64 and 130.
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 3, 1, 63, 64, 130}));
  EXPECT_FALSE(s.contains(130));
}

TEST(RoutineFramePool, FramesFreedInAnyOrderAreReusedInTheirFirstOrder) {
  // The next batch takes the lowest free cells: after freeing a batch in
  // random order, an equal batch gets exactly the same frames, in order.
  auto batch = [] {
    std::vector<Routine::Handle> hs;
    // release() leaves the frame with the raw handle, so each batch has to be destroyed by hand.
    for (int i = 0; i < 5000; ++i) hs.push_back(Forever().release());
    return hs;
  };
  auto addresses = [](const std::vector<Routine::Handle>& hs) {
    std::vector<void*> a;
    for (auto h : hs) a.push_back(h.address());
    return a;
  };
  std::vector<Routine::Handle> first = batch();
  // Taken before the shuffle, while the handles are still in the order of creation.
  const std::vector<void*> before = addresses(first);
  std::shuffle(first.begin(), first.end(), std::mt19937(7));
  for (auto h : first) h.destroy();
  std::vector<Routine::Handle> second = batch();
  EXPECT_EQ(addresses(second), before);
  for (auto h : second) h.destroy();
}

TEST(RoutineScheduler, SlotsAreReusedLowestFirstAndOldHandlesStayDead) {
  Engine e;
  auto* host = e.CreateObject("h")->AddComponent<RoutineHost>();
  std::vector<RoutineHandle> hs;
  for (int i = 0; i < 4; ++i) hs.push_back(host->StartRoutine(Forever()));
  // The higher slot is freed first, so handing slots out in the order they were freed would give a
  // the slot of hs[2] and fail.
  host->StopRoutine(hs[2]);
  host->StopRoutine(hs[0]);
  RoutineHandle a = host->StartRoutine(Forever());
  RoutineHandle b = host->StartRoutine(Forever());
  EXPECT_EQ(a.slot, hs[0].slot);
  EXPECT_EQ(b.slot, hs[2].slot);
  // hs[0] and a share a slot yet differ here, so a slot number alone cannot identify a routine.
  EXPECT_FALSE(e.routines().IsRunning(hs[0]));
  EXPECT_TRUE(e.routines().IsRunning(a));
  host->StopRoutine(hs[0]);  // a stale handle must not stop the slot's new routine
  EXPECT_TRUE(e.routines().IsRunning(a));
  EXPECT_EQ(e.routines().liveCount(), 4u);
}

namespace {
struct Ctx {
  RoutineHost* host = nullptr;
  std::vector<std::string> log;
  RoutineHandle victim, self;
  std::vector<RoutineHandle> started;
};
Routine StopsItself(Ctx* c) {
  // StartRoutine runs the body up to its first wait before it returns, so c->self is not assigned
  // yet; waiting a frame first gives the test time to store the handle.
  co_await NextFrame{};
  c->host->StopRoutine(c->self);
  c->log.push_back("after self-stop");  // the step still finishes
  co_await NextFrame{};
  c->log.push_back("never");
}
Routine StopsVictim(Ctx* c) {
  co_await NextFrame{};
  c->host->StopRoutine(c->victim);
  co_await NextFrame{};
}
// Starts enough routines inside its own step that the slot table grows.
Routine StartsMany(Ctx* c) {
  co_await NextFrame{};
  // Each start adds to the table while this routine is still mid-step, so the lines after the loop
  // show that growth did not disturb the running routine.
  for (int i = 0; i < 1000; ++i) c->started.push_back(c->host->StartRoutine(Forever()));
  c->log.push_back("starter continues");
  co_await NextFrame{};
  c->log.push_back("starter again");
}
}  // namespace

TEST(RoutineScheduler, StopsAndStartsDuringAStep) {
  Engine e;
  Ctx c;
  c.host = e.CreateObject("h")->AddComponent<RoutineHost>();
  c.self = c.host->StartRoutine(StopsItself(&c));
  c.host->StartRoutine(StopsVictim(&c));
  c.victim = c.host->StartRoutine(Steps(&c.log, "victim"));  // queued after the one that stops it
  c.host->StartRoutine(StartsMany(&c));
  // Steps already logged "victim" once when it was started; clearing that leaves just what the
  // tick adds.
  c.log.clear();
  e.Tick(0.1f);
  EXPECT_EQ(c.log, (std::vector<std::string>{"after self-stop", "starter continues"}));
  EXPECT_FALSE(e.routines().IsRunning(c.self));
  EXPECT_FALSE(e.routines().IsRunning(c.victim));
  EXPECT_EQ(c.started.size(), 1000u);
  c.log.clear();
  e.Tick(0.1f);
  EXPECT_EQ(c.log, (std::vector<std::string>{"starter again"}));
  for (auto h : c.started) EXPECT_TRUE(e.routines().IsRunning(h));
  EXPECT_EQ(e.routines().liveCount(), 1000u);  // StopsVictim and the starter ended
}

namespace {
Routine Child(std::vector<std::string>* log, bool fail) {
  log->push_back("child");
  co_await NextFrame{};
  if (fail) throw std::runtime_error("child failed");
  log->push_back("child done");
}
Routine Parent(std::vector<std::string>* log, bool fail) {
  // The parent waits here until the child has finished, however many frames that takes; if the
  // child throws, nothing after this await runs.
  co_await Child(log, fail);
  log->push_back("parent resumes");
  co_await NextFrame{};
  log->push_back("parent done");
}
Routine Phases(RoutineHost* host) {
  for (;;) {
    co_await NextFrame{};
    host->log.push_back("frame");
    co_await EndOfFrame{};
    host->log.push_back("end");
  }
}
struct Flag {
  bool* destroyed;
  ~Flag() { *destroyed = true; }
};
Routine HoldsFlag(bool* destroyed) {
  // The flag lives in the coroutine frame, so its destructor runs when the frame is destroyed,
  // even though the loop never ends.
  Flag f{destroyed};
  for (;;) co_await NextFrame{};
}
}  // namespace

TEST(RoutineScheduler, AwaitedRoutinesAndErrorsEndOnlyTheirOwnRoutine) {
  Engine e;
  LogCapture capture;
  auto* host = e.CreateObject("h")->AddComponent<RoutineHost>();
  std::vector<std::string> ok, bad, other;
  host->StartRoutine(Parent(&ok, false));
  host->StartRoutine(Parent(&bad, true));
  host->StartRoutine(Steps(&other, "other"));
  for (int i = 0; i < 3; ++i) e.Tick(0.1f);
  EXPECT_EQ(ok, (std::vector<std::string>{"child", "child done", "parent resumes", "parent done"}));
  EXPECT_EQ(bad, (std::vector<std::string>{"child"}));
  EXPECT_EQ(capture.count(LogLevel::Error, "child failed"), 1);
  // One entry from the start and one from each of the three ticks: the neighbour's exception cost
  // it no step.
  EXPECT_EQ(other.size(), 4u);
  EXPECT_EQ(e.routines().liveCount(), 1u);
}

TEST(RoutineScheduler, EndOfFrameWaitsRunAfterTheFrameAndRoutinesDieWithTheirOwner) {
  Engine e;
  auto* host = e.CreateObject("h")->AddComponent<RoutineHost>();
  host->StartRoutine(Phases(host));
  bool destroyed = false;
  SceneObject* other = e.CreateObject("o");
  other->AddComponent<RoutineHost>()->StartRoutine(HoldsFlag(&destroyed));
  e.Tick(0.1f);
  // The first tick takes the routine past its start-up, so the second shows one whole cycle:
  // OnFrame, then the NextFrame wait, then the EndOfFrame wait.
  host->log.clear();
  e.Tick(0.1f);
  EXPECT_EQ(host->log, (std::vector<std::string>{"onframe", "frame", "end"}));
  e.DestroyImmediate(other);
  // No tick follows, so the frame must be gone by the time DestroyImmediate returns.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(e.routines().liveCount(), 1u);
}
