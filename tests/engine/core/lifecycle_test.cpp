/*
 * Pins down the order in which behaviour hooks run through creation, activation, cloning, freeing
 * and frame ticks, how routines step and stop, and which errors count as faults of the run. Small
 * behaviours append "name:hook" strings to one shared list, and the lifecycle tests compare that
 * list with the sequence they expect. The list outlives a test, so a test that reads it clears it
 * first, after any setup whose calls should not count. Each test owns its Engine and moves time on
 * by calling Tick, so frame hooks and routine steps after the first wait for that call.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Routine.hpp"
#include "engine/runtime/RunReport.hpp"

using namespace eng;

namespace {
std::vector<std::string> g_calls;

class Probe : public Behaviour {
  CG_OBJECT(Probe)
 public:
  int value = 0;
  Ref<SceneObject> other;
  Ref<Probe> peer;
  // name() yields the name of the object, not of the type, so a copied root logs as "p(Clone)"
  // while a copied child keeps its plain name.
  void OnCreate() override { g_calls.push_back(name() + ":create"); }
  void OnEnabled() override { g_calls.push_back(name() + ":enable"); }
  void OnFirstFrame() override { g_calls.push_back(name() + ":first"); }
  void OnFrame() override { g_calls.push_back(name() + ":frame"); }
  void OnDisabled() override { g_calls.push_back(name() + ":disable"); }
  void OnDestroyed() override { g_calls.push_back(name() + ":destroy"); }
};
CG_DEFINE_TYPE(Probe, Behaviour, "Probe") {
  b.field("value", &Probe::value);
  b.field("other", &Probe::other);
  b.field("peer", &Probe::peer);
}

class Early : public Behaviour {
  CG_OBJECT(Early)
 public:
  void OnFrame() override { g_calls.push_back("early:frame"); }
};
// A lower order runs earlier: -50 puts this frame hook ahead of a Probe's (order 0) on the same
// object, even when the Probe was added first.
CG_DEFINE_TYPE(Early, Behaviour, "Early") { b.order(-50); }

// Frees another object from inside its own first-frame step.
class FirstFrameKiller : public Behaviour {
  CG_OBJECT(FirstFrameKiller)
 public:
  // A plain pointer does not turn null when its object is freed, unlike a Ref, so it is good for
  // the one first-frame step that uses it.
  SceneObject* victim = nullptr;
  void OnFirstFrame() override {
    g_calls.push_back("killer:first");
    Engine::Of(*this)->DestroyImmediate(victim);
  }
};
CG_DEFINE_TYPE(FirstFrameKiller, Behaviour, "FirstFrameKiller") {}

// Frees an object (its own, or another of the same clone) from inside its creation step.
class CreateKiller : public Behaviour {
  CG_OBJECT(CreateKiller)
 public:
  // In a clone this refers to the copied object, not the original, so a copied killer frees part
  // of its own copy.
  Ref<SceneObject> victim;
  // Copied along with the component, so a clone is already armed when its OnCreate runs. An
  // original added to an active object has had its OnCreate by the time a test can set this.
  bool armed = false;
  void OnCreate() override {
    // Logged before the free, so the entry is there even when the step frees its own object.
    g_calls.push_back(name() + ":create");
    if (armed) Engine::Of(*this)->DestroyImmediate(victim.get());
  }
  void OnEnabled() override { g_calls.push_back(name() + ":enable"); }
};
CG_DEFINE_TYPE(CreateKiller, Behaviour, "CreateKiller") {
  b.field("victim", &CreateKiller::victim);
  b.field("armed", &CreateKiller::armed);
}

// The name has to be set before the component is added: on an active object the creation hooks run
// inside AddComponent and log the name at that moment.
Probe* AddProbe(SceneObject* o, const char* n) {
  o->setName(n);
  return o->AddComponent<Probe>();
}
}  // namespace

TEST(Lifecycle, CreationRunsInsideAddAndHooksFollowInOrder) {
  Engine e;
  g_calls.clear();
  SceneObject* o = e.CreateObject("a");
  AddProbe(o, "p");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p:create", "p:enable"}));
  o->AddComponent<Early>();
  e.Tick(0.016f);
  // "p:first" stands before "early:frame" although Early has the lower order: first-frame steps
  // are done before frame hooks start. Among the frame hooks the order then decides.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p:create", "p:enable", "p:first", "early:frame", "p:frame"}));
  g_calls.clear();
  o->SetActive(false);
  e.Tick(0.016f);
  // The tick after deactivation adds nothing: neither Early nor the Probe gets a frame hook while
  // the object is inactive.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p:disable"}));
}

TEST(Lifecycle, DestroyIsDeferredAndRefsReadNull) {
  Engine e;
  SceneObject* o = e.CreateObject("a");
  Ref<Probe> r = AddProbe(o, "p");
  e.Destroy(o);
  // Destroy only schedules the removal. The reference stays valid until the tick carries it out,
  // and from then on a dereference throws.
  EXPECT_TRUE(r);
  e.Tick(0.016f);
  EXPECT_FALSE(r);
  EXPECT_THROW((void)r->value, MissingReferenceError);
}

TEST(Lifecycle, AnObjectFreedByAnEarlierFirstFrameStepGetsNoFirstFrame) {
  Engine e;
  g_calls.clear();
  // Added before the victim's probe and with the same default order, so the killer's first-frame
  // step comes first in the tick.
  auto* killer = e.CreateObject("k")->AddComponent<FirstFrameKiller>();
  SceneObject* victim = e.CreateObject("v");
  AddProbe(victim, "v");
  killer->victim = victim;
  e.Tick(0.016f);
  // A second tick would reveal a first-frame or frame step that was merely put off for the freed
  // probe.
  e.Tick(0.016f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"v:create", "v:enable", "killer:first", "v:disable", "v:destroy"}));
}

TEST(Lifecycle, CloneRemapsInnerReferencesAndRunsCreation) {
  Engine e;
  SceneObject* root = e.CreateObject("p");
  SceneObject* child = e.CreateObject("child", &root->transform());
  SceneObject* outside = e.CreateObject("outside");
  Probe* p = root->AddComponent<Probe>();
  Probe* q = child->AddComponent<Probe>();
  p->value = 7;
  p->other = child;
  p->peer = q;
  // This target lies outside the cloned tree, so the copy must keep pointing at the same object;
  // the references from p lead inside it and must move to the copies.
  q->other = outside;
  g_calls.clear();
  SceneObject* copy = e.Clone(*root);
  ASSERT_EQ(copy->transform().childCount(), 1);
  auto* cp = copy->GetComponent<Probe>();
  // Reached through the copied tree, so the checks below compare against the copy's own child and
  // not the original one.
  auto* cq = copy->transform().GetChild(0)->gameObject().GetComponent<Probe>();
  EXPECT_EQ(cp->value, 7);
  EXPECT_EQ(cp->other.get(), &cq->gameObject());
  EXPECT_EQ(cp->peer.get(), cq);
  EXPECT_EQ(cq->other.get(), outside);
  EXPECT_EQ(copy->name(), "p(Clone)");
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "p(Clone):create"), 1);
}

namespace {
// References in a list, to objects before and after this one in the tree.
class Linker : public Behaviour {
  CG_OBJECT(Linker)
 public:
  // The references sit inside a list, so remapping has to reach every element and not just single
  // reference fields.
  std::vector<Ref<Transform>> links;
  void OnCreate() override { g_calls.push_back(name() + ":create"); }
};
// Order 10 places linkers behind probes (order 0) in the creation pass of a clone.
CG_DEFINE_TYPE(Linker, Behaviour, "Linker") { b.field("links", &Linker::links); b.order(10); }
}  // namespace

TEST(Lifecycle, CloneRemapsForwardListReferencesAndNotThoseOfEarlierClones) {
  Engine e;
  SceneObject* root = e.CreateObject("r");
  SceneObject* child = e.CreateObject("c", &root->transform());
  SceneObject* outside = e.CreateObject("o");
  auto* top = root->AddComponent<Linker>();
  // The three targets cover a child that comes later in the tree, an object outside it, and the
  // linker's own object.
  top->links = {&child->transform(), &outside->transform(), &root->transform()};
  child->AddComponent<Linker>()->links = {&root->transform()};
  outside->AddComponent<Linker>()->links = {&child->transform()};
  AddProbe(child, "c");

  g_calls.clear();
  // The two linkers share order 10, so between them the tree decides: the root's creation step
  // precedes the child's.
  SceneObject* a = e.Clone(*root);
  // Execution order across the copy: the child's probe (order 0) before both linkers (10).
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c:create", "c:enable", "r(Clone):create", "c:create"}));
  Transform* ac = a->transform().GetChild(0);
  EXPECT_EQ(a->GetComponent<Linker>()->links,
            (std::vector<Ref<Transform>>{ac, &outside->transform(), &a->transform()}));
  EXPECT_EQ(ac->gameObject().GetComponent<Linker>()->links, (std::vector<Ref<Transform>>{&a->transform()}));

  // `child` was copied just now, but is outside this copy: the reference stays.
  SceneObject* o2 = e.Clone(*outside);
  EXPECT_EQ(o2->GetComponent<Linker>()->links, (std::vector<Ref<Transform>>{&child->transform()}));

  // A clone of the clone points into itself, never at the first copy or the original.
  SceneObject* b = e.Clone(*a);
  Transform* bc = b->transform().GetChild(0);
  EXPECT_EQ(b->name(), "r(Clone)(Clone)");
  EXPECT_EQ(b->GetComponent<Linker>()->links,
            (std::vector<Ref<Transform>>{bc, &outside->transform(), &b->transform()}));
  EXPECT_EQ(bc->gameObject().GetComponent<Linker>()->links, (std::vector<Ref<Transform>>{&b->transform()}));
}

TEST(Lifecycle, CloneUnderAnInactiveParentWaitsForActivation) {
  Engine e;
  SceneObject* root = e.CreateObject("p");
  // The child's probe is added before the root's, so the order expected at the end cannot come
  // from the order of adding.
  AddProbe(e.CreateObject("child", &root->transform()), "q");
  root->AddComponent<Probe>();
  SceneObject* shelf = e.CreateObject("shelf");
  shelf->SetActive(false);
  g_calls.clear();
  // The new parent is inactive, so the copy is built without running a single hook; creation is
  // owed until the shelf is activated.
  SceneObject* copy = e.Clone(*root, &shelf->transform());
  EXPECT_EQ(&copy->transform().parent()->gameObject(), shelf);
  EXPECT_FALSE(copy->activeInHierarchy());
  EXPECT_FALSE(copy->transform().GetChild(0)->gameObject().activeInHierarchy());
  EXPECT_TRUE(g_calls.empty());
  shelf->SetActive(true);
  // Each behaviour is created and enabled as a pair before the next one starts, root before child.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p(Clone):create", "p(Clone):enable", "q:create", "q:enable"}));
}

TEST(Lifecycle, CloneSkipsTheBehavioursItsOwnCreationStepsFree) {
  struct Case {
    const char* what;
    bool victimIsSelf;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      // The child's probe would come after the killer: freed first, never created.
      {"another object of the clone", false, {"k(Clone):create", "k(Clone):enable"}},
      // The killer's own object: neither it nor the probe beside it go on.
      {"its own object", true, {"k(Clone):create"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    SceneObject* root = e.CreateObject("k");
    auto* killer = root->AddComponent<CreateKiller>();
    SceneObject* child = e.CreateObject("v", &root->transform());
    AddProbe(child, "v");
    // In the copy this probe shares the name "k(Clone)" with the killer, so a creation step it
    // wrongly received would show in the filtered list and in the count.
    if (c.victimIsSelf) root->AddComponent<Probe>();
    killer->victim = c.victimIsSelf ? root : child;
    killer->armed = true;
    g_calls.clear();
    SceneObject* copy = e.Clone(*root);
    if (c.victimIsSelf) {
      // The one root left is the original. The returned pointer must not be used in this branch,
      // since its object has been freed.
      EXPECT_EQ(e.activeScene().roots().size(), 1u);  // the copy is gone
    } else {
      EXPECT_EQ(copy->transform().childCount(), 0);
    }
    // Neither a probe nor a killer freed before its turn goes on: no creation, no destroy step.
    std::vector<std::string> seen;
    for (auto& s : g_calls)
      if (s.rfind("k(Clone)", 0) == 0) seen.push_back(s);
    EXPECT_EQ(seen, c.calls);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "v:create"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "k(Clone):create"), 1);
    e.Tick(0.016f);
  }
}

TEST(Lifecycle, ActivationSkipsTheBehavioursAnEarlierCreationStepFrees) {
  // Two killers on an inactive child; activating the parent runs the first
  // one's creation step, which frees the child and the second killer with it.
  Engine e;
  SceneObject* root = e.CreateObject("root");
  SceneObject* child = e.CreateObject("c", &root->transform());
  // With the parent inactive, AddComponent runs no creation step, so both killers can be armed
  // first.
  root->SetActive(false);
  for (int i = 0; i < 2; ++i) {
    auto* k = child->AddComponent<CreateKiller>();
    k->victim = child;
    k->armed = true;
  }
  g_calls.clear();
  root->SetActive(true);
  // No "c:enable" follows, because the first killer's object is gone once its creation step
  // returns, and the second killer is never created.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c:create"}));
  EXPECT_EQ(root->transform().childCount(), 0);
  e.Tick(0.016f);
}

namespace {
// The increment comes before the first wait, so starting the routine already counts one. It has no
// end of its own and runs until it is stopped.
Routine Counter(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame{};
  }
}
// Notes the scaled time after the scaled wait and the unscaled time after the real one; the second
// wait starts only once the first is over.
Routine Waiter(std::vector<double>* at) {
  co_await WaitSeconds{1.0f};
  at->push_back(Time::time());
  co_await WaitRealtime{1.0f};
  at->push_back(Time::unscaledTime());
}
Routine Thrower() {
  // Waiting first moves the throw out of StartRoutine and into a tick, where a default, null
  // reference is dereferenced.
  co_await NextFrame{};
  Ref<Probe> none;
  none->value = 1;
}
}  // namespace

TEST(Routines, FirstStepInsideStartAndStopRules) {
  Engine e;
  SceneObject* o = e.CreateObject("a");
  Probe* p = AddProbe(o, "p");
  int n = 0;
  RoutineHandle h = p->StartRoutine(Counter(&n));
  EXPECT_EQ(n, 1);
  e.Tick(0.1f);
  EXPECT_EQ(n, 2);
  p->StopRoutine(h);
  e.Tick(0.1f);
  EXPECT_EQ(n, 2);
  p->StartRoutine(Counter(&n));
  o->SetActive(false);
  o->SetActive(true);
  e.Tick(0.1f);
  // The second start raised n from 2 to 3. Deactivating the object stopped that routine, and
  // activating it again does not resume it, so the tick leaves 3.
  EXPECT_EQ(n, 3);
}

TEST(Routines, ScaledAndRealWaitsAndErrorIsolation) {
  Engine e;
  LogCapture log;
  SceneObject* o = e.CreateObject("a");
  Probe* p = AddProbe(o, "p");
  std::vector<double> at;
  p->StartRoutine(Waiter(&at));
  p->StartRoutine(Thrower());
  Time::setTimeScale(0);
  // Three real seconds pass, but at time scale 0 the scaled wait makes no progress, and the real
  // wait behind it has not begun.
  for (int i = 0; i < 30; ++i) e.Tick(0.1f);
  EXPECT_TRUE(at.empty());
  // One error in 30 ticks: the routine that threw is not stepped again, while the waiter beside it
  // carries on.
  EXPECT_EQ(log.count(LogLevel::Error, "MissingReference"), 1);
  Time::setTimeScale(1);
  // 2.5 seconds are enough for the scaled second and then the real one.
  for (int i = 0; i < 25; ++i) e.Tick(0.1f);
  ASSERT_EQ(at.size(), 2u);
  // The paused ticks added nothing to scaled time, so the first wait ends at 1.0 and not at 4.0.
  EXPECT_NEAR(at[0], 1.0, 1e-4);
}

namespace {
// Throws from its frame hook: an ordinary error, or running out of memory.
class Failer : public Behaviour {
  CG_OBJECT(Failer)
 public:
  bool outOfMemory = false;
  void OnFrame() override {
    if (outOfMemory) throw std::bad_alloc();
    throw std::runtime_error("designer mistake");
  }
};
CG_DEFINE_TYPE(Failer, Behaviour, "LifecycleFailer") {}
}  // namespace

// A behaviour's own error is logged and the run goes on; out of memory in a
// hook is a fault of the run as well (a headless run then fails).
TEST(Lifecycle, OutOfMemoryInAHookIsAFaultOfTheRunAnOrdinaryErrorIsNot) {
  Engine e;
  LogCapture log;
  // The counts belong to the process, not to an Engine, so those left by earlier tests must be
  // dropped.
  RunReport::Reset();
  e.CreateObject("plain")->AddComponent<Failer>();
  e.CreateObject("greedy")->AddComponent<Failer>()->outOfMemory = true;
  for (int i = 0; i < 3; ++i) e.Tick(0.1f);
  EXPECT_EQ(log.count(LogLevel::Error, "designer mistake (in OnFrame of LifecycleFailer on 'plain')"), 3);
  // Only the place is compared, because the text of std::bad_alloc differs between standard
  // libraries.
  EXPECT_EQ(log.count(LogLevel::Error, "in OnFrame of LifecycleFailer on 'greedy'"), 3);
  EXPECT_EQ(RunReport::faults(RunReport::Fault::FrameLoopException), 3);
  EXPECT_EQ(RunReport::faults(), 3);
  // Two objects throwing in 3 ticks make 6 errors, as a throw does not disable the behaviour. The
  // 3 out-of-memory ones count as faults as well.
  EXPECT_EQ(RunReport::errors(), 6);
}
