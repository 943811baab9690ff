/*
 * Checks the tween system from the outside: a test builds its own Engine, starts tweens on small
 * behaviours, moves time with Tick and then compares values, write counts and handles. Tick runs
 * the getters and setters, so nothing is written between a tween's creation and the next frame.
 * Creation order decides the order of writes within a frame, which several tests rely on. The
 * number of active tweens is read without naming an engine, so exact counts need the tweens of
 * earlier tests to be gone. The last test checks the easing curves as plain functions.
 */
#include "engine/tween/Tween.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {
constexpr float kDt = 0.1f;

// A float with a log of what tweens wrote to it.
class Dial : public Behaviour {
  CG_OBJECT(Dial)
 public:
  float value = 0;
  int writes = 0;
  // Tween::To takes the accessors as template arguments, so they are static functions that get the
  // object as a parameter.
  static float Get(Dial& d) { return d.value; }
  static void Set(Dial& d, float v) {
    d.value = v;
    // Counting writes separates a tween that wrote the same value again from one that wrote
    // nothing.
    ++d.writes;
  }
};
CG_DEFINE_TYPE(Dial, Behaviour, "TweenTestDial") {}

Dial* MakeDial(Engine& e, float v = 0) {
  auto* d = e.CreateObject("dial")->AddComponent<Dial>();
  d->value = v;
  return d;
}
TweenHandle Float(Dial& d, float end, float dur, TweenOptions o = {}) {
  return Tween::To<&Dial::Get, &Dial::Set>(d, end, dur, o);
}
}  // namespace

// Goes from 2 to 12 in one second, so a frame of 0.1 s adds 1: 3 after the first frame, 11 after
// nine that count.
TEST(Tween, StepsInScaledTimeAndEndsExactlyOnTheEndValue) {
  Engine e;
  Dial* d = MakeDial(e, 2);
  TweenHandle h = Float(*d, 12, 1, {.ease = Ease::Linear});
  e.Tick(kDt);  // created before the frame: first update at elapsed 0.1
  EXPECT_NEAR(d->value, 3, 1e-4);
  // A frame at time scale 0 must add no elapsed time, or the later checks would be one step too
  // high.
  e.time().timeScale = 0;
  e.Tick(kDt);
  EXPECT_NEAR(d->value, 3, 1e-4);
  e.time().timeScale = 1;
  for (int i = 0; i < 8; ++i) e.Tick(kDt);
  EXPECT_NEAR(d->value, 11, 1e-4);
  EXPECT_TRUE(Tween::IsActive(h));
  e.Tick(kDt);
  // Compared exactly: ten additions of 0.1f need not sum to 1, so the last update has to write the
  // end value itself and not an interpolated one.
  EXPECT_EQ(d->value, 12);
  EXPECT_FALSE(Tween::IsActive(h));
  int writes = d->writes;
  e.Tick(kDt);
  EXPECT_EQ(d->writes, writes);
}

// When tweens share a target, the last one to run in a frame decides the value. A gives 1 on the
// first frame; B starts from that 1 and, at 0.1 / 0.25 = 0.4 of its way, gives 1 - 101 * 0.4 =
// -39.4. Removing the finished tween of the other dial must keep this order.
TEST(Tween, LastCreatedWriterWinsAndOrderSurvivesRemovals) {
  Engine e;
  Dial* d = MakeDial(e);
  Dial* other = MakeDial(e);
  Float(*d, 100, 10, {.ease = Ease::Linear});             // A: long
  Float(*other, 1, 0.1f);                                 // finishes first: squeezed out
  Float(*d, -100, 0.25f, {.ease = Ease::Linear});         // B: short, created after A
  Float(*d, 50, 10, {.ease = Ease::Linear, .delay = 1});  // C: later, waits
  e.Tick(kDt);
  EXPECT_NEAR(d->value, 1 + (-101) * 0.4f, 1e-3);  // B read A's value at its start and wrote after A
  e.Tick(kDt);
  e.Tick(kDt);  // B ends at -100 on its last update
  EXPECT_EQ(d->value, -100);
  e.Tick(kDt);  // only A writes now: from 0 towards 100
  EXPECT_NEAR(d->value, 4, 1e-3);
  for (int i = 0; i < 7; ++i) e.Tick(kDt);  // t = 1.1: C started at 1.0 from A's value
  float cStart = 100 * 1.0f / 10;           // A's value when C read its getter at t = 1.0
  // A alone would be at 11 by now; C runs after it and overwrites that with 10 + 40 * 0.01 = 10.4.
  EXPECT_NEAR(d->value, cStart + (50 - cStart) * 0.01f, 1e-2);
}

TEST(Tween, DelayReadsTheGetterWhenTheTweenStarts) {
  Engine e;
  Dial* d = MakeDial(e, 1);
  Float(*d, 10, 1, {.ease = Ease::Linear, .delay = 0.5f, .relative = true});
  e.Tick(kDt);
  d->value = 5;  // changed during the delay
  for (int i = 0; i < 4; ++i) e.Tick(kDt);
  EXPECT_EQ(d->writes, 1);  // started at t = 0.5, elapsed 0
  EXPECT_NEAR(d->value, 5, 1e-4);
  for (int i = 0; i < 10; ++i) e.Tick(kDt);
  // A getter read at creation would have given a start of 1 and an end of 11.
  EXPECT_EQ(d->value, 15);  // relative: start + 10
}

// Covers a component and a transform as targets, one removed through Destroy and the other through
// DestroyImmediate. Both tweens must leave the list without logging a line.
TEST(Tween, DestroyedTargetEndsSilently) {
  Engine e;
  LogCapture log;
  Dial* d = MakeDial(e);
  Float(*d, 1, 1);
  SceneObject* o = e.CreateObject("t");
  Tween::Move(o->transform(), {5, 0, 0}, 1);
  e.Tick(kDt);
  EXPECT_EQ(Tween::ActiveCount(), 2u);
  e.Destroy(&d->gameObject());
  e.DestroyImmediate(o);
  e.Tick(kDt);
  e.Tick(kDt);
  EXPECT_EQ(Tween::ActiveCount(), 0u);
  EXPECT_TRUE(log.lines().empty());
}

TEST(Tween, ZeroDurationJumpsAtTheNextUpdateAndSnappingRounds) {
  Engine e;
  Dial* d = MakeDial(e);
  Float(*d, 7, 0);
  EXPECT_EQ(d->value, 0);
  e.Tick(kDt);
  EXPECT_EQ(d->value, 7);
  Dial* s = MakeDial(e);
  Float(*s, 10, 1, {.ease = Ease::Linear, .snapping = true});
  e.Tick(0.26f);
  // 0.26 of the way to 10 is 2.6, which snapping rounds to 3.
  EXPECT_EQ(s->value, 3);
}

TEST(Tween, KillByTargetAndHandle) {
  Engine e;
  Dial* d = MakeDial(e);
  Dial* keep = MakeDial(e);
  Float(*d, 1, 1);
  Float(*d, 2, 1);
  TweenHandle k = Float(*keep, 1, 1);
  TweenHandle k2 = Float(*keep, 3, 1);
  // Killing by target returns how many tweens ended; killing by handle returns whether that one
  // was still active, so a second kill gives false.
  EXPECT_EQ(Tween::Kill(d), 2);
  EXPECT_TRUE(Tween::Kill(k2));
  EXPECT_FALSE(Tween::Kill(k2));
  e.Tick(kDt);
  EXPECT_EQ(d->writes, 0);
  EXPECT_TRUE(Tween::IsActive(k));
  EXPECT_FALSE(Tween::IsActive(k2));
  // The cast picks the overload that takes a target. A null target matches no tween.
  EXPECT_EQ(Tween::Kill(static_cast<const Object*>(nullptr)), 0);
}

TEST(Tween, AHandleOfAnEndedTweenNeverNamesTheTweenThatReusesItsSlot) {
  Engine e;
  Dial* d = MakeDial(e);
  TweenHandle old = Float(*d, 1, 0);
  e.Tick(kDt);  // ends it, freeing its slot
  TweenHandle reuse = Float(*d, 5, 1);
  // Both handles hold the same slot number, so something more in the handle has to tell the new
  // tween from the old one.
  EXPECT_EQ(reuse.slot, old.slot);
  EXPECT_FALSE(Tween::IsActive(old));
  EXPECT_FALSE(Tween::Kill(old));
  EXPECT_TRUE(Tween::IsActive(reuse));
  EXPECT_FALSE(Tween::IsActive(TweenHandle{}));
}

namespace {
// Kills by handle and by target from inside a setter, after the array was
// squeezed under the running pass.
class HandleKiller : public Behaviour {
  CG_OBJECT(HandleKiller)
 public:
  float value = 0;
  TweenHandle earlier, later;
  Dial* target = nullptr;
  // Starts at -1 so that a setter that never ran differs from one that found nothing to kill.
  int killedOfTarget = -1;
  bool earlierWasActive = false;
  static float Get(HandleKiller& k) { return k.value; }
  static void Set(HandleKiller& k, float v) {
    k.value = v;
    // Read before the kill below, after which it would be false. A later run overwrites it, so the
    // test looks at it after the first frame.
    k.earlierWasActive = Tween::IsActive(k.earlier);
    Tween::Kill(k.earlier);
    Tween::Kill(k.later);
    if (k.target) k.killedOfTarget = Tween::Kill(k.target);
  }
};
CG_DEFINE_TYPE(HandleKiller, Behaviour, "TweenTestHandleKiller") {}
}  // namespace

// The update order is gone, earlier, the two on b, the killer, later. By the killer's turn the
// first has ended and tweens are moving down to fill its place, so a kill that relied on old
// positions could hit the wrong one. The earlier tween has written once by then, while the later
// one has not had its turn.
TEST(Tween, HandlesFollowTheirTweenWhileTheArrayIsSqueezed) {
  Engine e;
  Dial* gone = MakeDial(e);
  Dial* a = MakeDial(e);
  Dial* b = MakeDial(e);
  auto* k = e.CreateObject("k")->AddComponent<HandleKiller>();
  Float(*gone, 1, 0);  // ends at the first update: the rest move down
  k->earlier = Float(*a, 1, 1);
  k->target = b;
  Float(*b, 1, 1);
  Float(*b, 2, 1);
  Tween::To<&HandleKiller::Get, &HandleKiller::Set>(*k, 1, 1);
  k->later = Float(*a, 3, 1);
  e.Tick(kDt);
  EXPECT_TRUE(k->earlierWasActive);
  EXPECT_EQ(k->killedOfTarget, 2) << "each tween counted once, moved or not";
  EXPECT_FALSE(Tween::IsActive(k->earlier));
  EXPECT_FALSE(Tween::IsActive(k->later));
  EXPECT_EQ(Tween::ActiveCount(), 1u);  // the killer's own
  e.Tick(kDt);
  EXPECT_EQ(a->writes, 1) << "the earlier tween ran once, the later one never";
}

namespace {
class Killer : public Behaviour {
  CG_OBJECT(Killer)
 public:
  float value = 0;
  Dial* victim = nullptr;
  static float Get(Killer& k) { return k.value; }
  static void Set(Killer& k, float v) {
    k.value = v;
    if (k.victim) Tween::Kill(k.victim);              // a tween later in the list
    // Writes through Noop: with Set as its setter, the new tween would create yet another one on
    // each update.
    Tween::To<&Killer::Get, &Killer::Noop>(k, 1, 1);  // made while updating
  }
  static void Noop(Killer&, float) {}
};
CG_DEFINE_TYPE(Killer, Behaviour, "TweenTestKiller") {}
}  // namespace

TEST(Tween, SettersMayKillAndCreateTweensWhileUpdating) {
  Engine e;
  auto* k = e.CreateObject("k")->AddComponent<Killer>();
  Dial* d = MakeDial(e);
  k->victim = d;
  // Zero duration makes this setter run once, so exactly one new tween is made.
  TweenHandle own = Tween::To<&Killer::Get, &Killer::Set>(*k, 1, 0);
  Float(*d, 1, 1);
  e.Tick(kDt);
  EXPECT_EQ(d->writes, 0);  // killed before its turn
  EXPECT_FALSE(Tween::IsActive(own));
  EXPECT_EQ(Tween::ActiveCount(), 1u);  // the one made inside the setter
}

namespace {
class Broken : public Behaviour {
  CG_OBJECT(Broken)
 public:
  Ref<SceneObject> missing;
  static float Get(Broken&) { return 0; }
  // The reference is never assigned, so using it throws from inside the update.
  static void Set(Broken& b, float) { b.missing->SetActive(true); }
};
CG_DEFINE_TYPE(Broken, Behaviour, "TweenTestBroken") {}
}  // namespace

// The exception must stay within its own tween: it is logged once, that tween is dropped, and the
// dial's tween after it still takes its first step to 0.1.
TEST(Tween, AThrowingSetterEndsOnlyItsTween) {
  Engine e;
  LogCapture log;
  auto* b = e.CreateObject("b")->AddComponent<Broken>();
  Dial* d = MakeDial(e);
  Tween::To<&Broken::Get, &Broken::Set>(*b, 1, 1);
  Float(*d, 1, 1, {.ease = Ease::Linear});
  e.Tick(kDt);
  EXPECT_EQ(log.count(LogLevel::Error, "MissingReference"), 1);
  EXPECT_NEAR(d->value, 0.1f, 1e-4);
  EXPECT_EQ(Tween::ActiveCount(), 1u);
}

// The parent's scale of 2 separates the two spaces: a move applied to the local position would end
// at world (8, 4, 0). Scale is local, so 3 is compared without the parent's factor.
TEST(Tween, TransformAndCameraTweens) {
  Engine e;
  SceneObject* parent = e.CreateObject("p");
  parent->transform().setLocalScale({2, 2, 2});
  SceneObject* o = e.CreateObject("o", &parent->transform());
  auto* cam = e.CreateObject("cam")->AddComponent<Camera>();
  Tween::Move(o->transform(), {4, 2, 0}, 1);   // world position
  Tween::Scale(o->transform(), {3, 3, 3}, 1);  // local scale
  Tween::OrthoSize(*cam, 27, 1);
  for (int i = 0; i < 10; ++i) e.Tick(kDt);
  EXPECT_EQ(o->transform().position(), (Vector3{4, 2, 0}));
  EXPECT_EQ(o->transform().localScale(), (Vector3{3, 3, 3}));
  EXPECT_EQ(cam->orthographicSize, 27);
}

// Input outside 0 to 1 is clamped, and both ends are compared exactly because tweens must land on
// their end value. The check at 0.999 catches a curve that jumps to 1 only at the very end.
// OutQuad at 0.5 gives 1 - 0.5 * 0.5 = 0.75.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    auto ease = static_cast<Ease>(i);
    SCOPED_TRACE(EaseName(ease));
    EXPECT_EQ(EaseValue(ease, 0), 0);
    EXPECT_EQ(EaseValue(ease, 1), 1);
    EXPECT_EQ(EaseValue(ease, -1), 0);
    EXPECT_EQ(EaseValue(ease, 2), 1);
    EXPECT_NEAR(EaseValue(ease, 0.999f), 1, 0.05f);
  }
  EXPECT_NEAR(EaseValue(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
  EXPECT_NEAR(EaseValue(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
  EXPECT_GT(EaseValue(Ease::OutFlash, 0.2f), 0.7f);  // quick out
}
