/*
 * Drives 2D circle contacts, taps and point queries through a running engine and counts what
 * reaches the objects. The contact tests pair a mask, a trigger circle on a gravity-free dynamic
 * body, with a circle that has no body, then change transforms or shapes between ticks and read a
 * probe's counters. The tap tests turn a world point into screen pixels through the main camera,
 * queue a pointer tap and tick once. Point queries are asked directly and need no tap or camera.
 */
#include "engine/physics2d/Physics2D.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"

using namespace eng;

namespace {
constexpr float kStep = 0.02f;

// Counts the hooks it gets. Since it overrides OnTapped, its object competes for taps, and it does
// so even while the probe is disabled.
class ContactProbe : public Behaviour {
  CG_OBJECT(ContactProbe)
 public:
  int begins = 0, ends = 0, taps = 0;
  bool destroyOther = false;
  void OnContactBegin(Collider2D& other) override {
    ++begins;
    // The other object is gone before this returns, so the physics step must not touch it again
    // when it goes on to the other side's hook.
    if (destroyOther) Engine::Current().DestroyImmediate(&other.gameObject());
  }
  void OnContactEnd(Collider2D&) override { ++ends; }
  void OnTapped() override { ++taps; }
};
CG_DEFINE_TYPE(ContactProbe, Behaviour, "PhysicsTestProbe") {}

CircleCollider2D* Circle(SceneObject* o, float r, bool trigger) {
  auto* c = o->AddComponent<CircleCollider2D>();
  c->setRadius(r);
  c->isTrigger = trigger;
  return c;
}

// A trigger circle on a dynamic body without gravity, like a reveal mask.
SceneObject* Mask(Engine& e, Vector3 at, float r) {
  SceneObject* m = e.CreateObject("mask");
  m->setTag("Trigger");
  m->transform().setPosition(at);
  auto* rb = m->AddComponent<Body2D>();
  rb->gravityScale = 0;
  Circle(m, r, true);
  return m;
}

SceneObject* MainCamera(Engine& e) {
  Screen::SetSize(720, 1280);
  SceneObject* c = e.CreateObject("cam");
  c->setTag("MainCamera");
  c->transform().setPosition({0, 0, -10});
  c->AddComponent<Camera>()->orthographicSize = 5;
  return c;
}

// Needs MainCamera to have been called, as the camera is used unchecked. Ticks once, so the effect
// of the tap can be read on return.
void TapAtWorld(Engine& e, Vector2 w) {
  Vector3 s = Camera::main()->WorldToScreenPoint({w.x, w.y, 0});
  e.System<InputSystem>().QueuePointerTap(s.x, s.y);
  e.Tick(kStep);
}
}  // namespace

TEST(Physics2D, GrowingMaskBeginsOnceAndEndsOnceWithASpriteCollider) {
  Engine e;
  SceneObject* sprite = e.CreateObject("sprite");
  sprite->transform().setPosition({3, 0, 0});
  Circle(sprite, 0.5f, true);
  auto* sp = sprite->AddComponent<ContactProbe>();
  SceneObject* mask = Mask(e, {0, 0, 0}, 0.5f);
  auto* mp = mask->AddComponent<ContactProbe>();
  mask->transform().setLocalScale({0, 0, 0});

  float beganAt = -1;
  for (int i = 1; i <= 100; ++i) {  // grows to scale 10 (radius 5, past the sprite)
    float s = 0.1f * static_cast<float>(i);
    mask->transform().setLocalScale({s, s, s});
    e.Tick(kStep);
    if (sp->begins == 1 && beganAt < 0) beganAt = s;
  }
  EXPECT_EQ(sp->begins, 1);
  EXPECT_EQ(sp->ends, 0);
  EXPECT_EQ(mp->begins, 1);
  EXPECT_NEAR(beganAt, 5.0f, 0.25f);                            // 0.5 * s + 0.5 reaches 3
  EXPECT_EQ(mask->transform().position(), (Vector3{0, 0, 0}));  // no gravity, not moved
  // Shrinks back down to scale 0, where the circle has no size at all; the contact still ends just
  // once.
  for (int i = 100; i >= 0; --i) {
    float s = 0.1f * static_cast<float>(i);
    mask->transform().setLocalScale({s, s, s});
    e.Tick(kStep);
  }
  EXPECT_EQ(sp->begins, 1);
  EXPECT_EQ(sp->ends, 1);
  EXPECT_EQ(mp->ends, 1);

  // Moving a static sprite collider through a full-size mask.
  mask->transform().setLocalScale({1, 1, 1});
  // The mask's radius is 0.5 again, so the two circles overlap while |x| < 1. The sprite goes from
  // x = 3 to -3 in steps of 0.1 and so passes right through: one more begin and one more end.
  for (int i = 0; i <= 60; ++i) {
    sprite->transform().setPosition({3 - 0.1f * static_cast<float>(i), 0, 0});
    e.Tick(kStep);
  }
  EXPECT_EQ(sp->begins, 2);
  EXPECT_EQ(sp->ends, 2);
}

TEST(Physics2D, DisabledBehavioursGetContactsButNotTaps) {
  Engine e;
  MainCamera(e);
  SceneObject* target = e.CreateObject("target");
  Circle(target, 1, true);
  auto* off = target->AddComponent<ContactProbe>();
  off->setEnabled(false);
  auto* on = target->AddComponent<ContactProbe>();
  Mask(e, {0.5f, 0, 0}, 0.5f);
  e.Tick(kStep);
  e.Tick(kStep);
  EXPECT_EQ(off->begins, 1);
  EXPECT_EQ(on->begins, 1);
  // (0, 0.5) lies inside the target but 0.71 from the mask's centre, outside its radius of 0.5, so
  // only the target is under the tap.
  TapAtWorld(e, {0, 0.5f});
  EXPECT_EQ(on->taps, 1);
  EXPECT_EQ(off->taps, 0);
  // A tap away from every collider reaches nobody.
  TapAtWorld(e, {4, 4});
  EXPECT_EQ(on->taps, 1);
}

TEST(Physics2D, TapGoesToTheTopmostCollider) {
  auto& project = Project::Current();
  // Project::Current() is shared by the tests in the process, so the layer is added only while its
  // name still gives the same index as Default. Added at the end, it ranks above Default.
  if (project.SortingLayerIndex("PhysTop") == project.SortingLayerIndex("Default"))
    project.sortingLayers.push_back("PhysTop");
  Engine e;
  MainCamera(e);
  auto make = [&](const char* n, Vector3 at, const char* layer, int order) {
    SceneObject* o = e.CreateObject(n);
    o->transform().setPosition(at);
    if (layer) {
      auto* sr = o->AddComponent<SpriteRenderer>();
      sr->sortingLayerName = layer;
      sr->sortingOrder = order;
    }
    Circle(o, 2, false);
    return o->AddComponent<ContactProbe>();
  };
  // The circles have radius 2, so all four cover the tap at (0.2, 0.2). low and twinNear share
  // layer and order, and only distance tells them apart: 0.28 against 0.14.
  ContactProbe* low = make("low", {0, 0, 0}, "Default", 5);
  ContactProbe* high = make("high", {0.5f, 0, 0}, "PhysTop", 0);
  ContactProbe* bare = make("bare", {1, 0, 0}, nullptr, 0);
  ContactProbe* twinNear = make("twinNear", {0.1f, 0.1f, 0}, "Default", 5);

  struct Case {
    const char* what;
    ContactProbe* expected;
    ContactProbe* switchOff;  // its collider off before the tap
  };
  const Case cases[] = {
      {"an invisible tap area wins", bare, nullptr},
      {"then the higher sorting layer", high, bare},
      {"then the nearer of equals", twinNear, high},
      {"then what is left", low, twinNear},
  };
  // The cases build on each other: each one after the first switches off the winner of the one
  // before, so their order matters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.switchOff) c.switchOff->GetComponent<CircleCollider2D>()->setEnabled(false);
    int before = c.expected->taps;
    TapAtWorld(e, {0.2f, 0.2f});
    EXPECT_EQ(c.expected->taps, before + 1);
    // c is a reference into the array, so its address gives its index. A sum of index + 1 shows
    // that no other probe was tapped as well.
    EXPECT_EQ(low->taps + high->taps + bare->taps + twinNear->taps, static_cast<int>(&c - cases) + 1);
  }
  low->gameObject().SetActive(false);
  TapAtWorld(e, {0.2f, 0.2f});
  EXPECT_EQ(low->taps, 1);
}

TEST(Physics2D, OnlyObjectsThatTakeTapsCompete) {
  Engine e;
  MainCamera(e);
  // A trigger with a drawn marker, under a grown mask (an invisible collider
  // that would otherwise rank first) that only carries contact listeners.
  SceneObject* trigger = e.CreateObject("trigger");
  trigger->AddComponent<SpriteRenderer>();
  Circle(trigger, 0.6f, false);
  auto* probe = trigger->AddComponent<ContactProbe>();
  SceneObject* mask = Mask(e, {0.5f, 0, 0}, 3);
  TapAtWorld(e, {0, 0});
  EXPECT_EQ(probe->taps, 1) << "the mask has no tap hook and does not compete";
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), mask->GetComponent<CircleCollider2D>()) << "queries rank every collider";

  // A switched-off tap behaviour still holds its collider's taps: the trigger
  // below it gets none.
  SceneObject* spent = e.CreateObject("spent");
  // No renderer, so it ranks above the drawn trigger at the same point and takes the tap although
  // its probe is off.
  Circle(spent, 1, false);
  spent->AddComponent<ContactProbe>()->setEnabled(false);
  TapAtWorld(e, {0, 0});
  EXPECT_EQ(probe->taps, 1);
  EXPECT_EQ(Physics2DWorld::Get().TapTarget({0, 0}), spent->GetComponent<CircleCollider2D>());
}

TEST(Physics2D, CircleFitsItsSpriteAndQueriesFilterByLayer) {
  Engine e;
  auto* tex = e.assets().Add(std::make_unique<Texture>(200, 100));
  Sprite* sprite = e.assets().Add(Sprite::Create(*tex));
  SceneObject* o = e.CreateObject("o");
  o->setLayer(3);
  o->transform().setPosition({10, 0, 0});
  o->transform().setLocalScale({2, 2, 1});
  o->AddComponent<SpriteRenderer>()->sprite = sprite;
  auto* c = o->AddComponent<CircleCollider2D>();
  // No radius was set. 200 x 100 pixels make a 2 x 1 sprite, whose larger half is 1; at scale 2
  // and x = 10 the circle reaches x = 12, between the two points tested below.
  EXPECT_FLOAT_EQ(c->radius(), 1.0f);        // the larger extent of a 2 x 1 sprite
  EXPECT_TRUE(c->OverlapPoint({11.9f, 0}));  // scaled by 2
  EXPECT_EQ(Physics2D::OverlapPoint({11.9f, 0}), c);
  // The argument is a mask of layers to accept; this one takes all but layer 3, where the object
  // is.
  EXPECT_EQ(Physics2D::OverlapPoint({11.9f, 0}, ~(1 << 3)), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({12.1f, 0}), nullptr);
  c->isTrigger = true;
  Physics2DWorld::Get().queriesHitTriggers = false;
  EXPECT_EQ(Physics2D::OverlapPoint({11.9f, 0}), nullptr);
  Physics2DWorld::Get().queriesHitTriggers = true;

  // A size from scene data is kept.
  Scene scene("s", -1, Scene::Kind::Template);  // built, never awakened
  auto doc = nlohmann::json::parse(R"({"objects": [{"id": 1, "components": [
      {"type": "SpriteRenderer", "sprite": null}, {"type": "CircleCollider2D", "radius": 0.25}]}]})");
  BuildSceneFromJson(doc, scene, e.assets());
  auto* loaded = scene.roots().front()->GetComponent<CircleCollider2D>();
  EXPECT_FLOAT_EQ(loaded->radius(), 0.25f);
}

TEST(Physics2D, ACallbackMayDestroyTheOtherObject) {
  Engine e;
  LogCapture log;
  SceneObject* a = e.CreateObject("a");
  Circle(a, 1, true);
  a->AddComponent<ContactProbe>()->destroyOther = true;
  // Ref turns false once its object is destroyed, which a raw pointer could not tell.
  Ref<SceneObject> mask = Mask(e, {0, 0, 0}, 1);
  Ref<ContactProbe> mp = mask->AddComponent<ContactProbe>();
  e.Tick(kStep);
  e.Tick(kStep);
  EXPECT_FALSE(mask);  // destroyed by a's probe, before its own probe heard of the contact
  EXPECT_FALSE(mp);
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
  e.Tick(kStep);
}

// The sync skips colliders whose transforms did not change; a change above a
// collider (move, scale, new parent) or of its own shape must still reach it.
TEST(Physics2D, CollidersFollowTheirAncestorsAndTheirOwnShape) {
  Engine e;
  SceneObject* mask = Mask(e, {0, 0, 0}, 0.5f);
  SceneObject* near = e.CreateObject("near");
  SceneObject* far = e.CreateObject("far");
  far->transform().setPosition({10, 0, 0});
  SceneObject* parent = e.CreateObject("parent");
  parent->transform().setPosition({5, 0, 0});
  SceneObject* sprite = e.CreateObject("sprite");
  // false keeps the local position, here 0, so the sprite sits exactly where its parent is.
  sprite->transform().SetParent(&parent->transform(), false);
  auto* circle = Circle(sprite, 0.25f, true);
  auto* sp = sprite->AddComponent<ContactProbe>();
  auto* mp = mask->AddComponent<ContactProbe>();
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) e.Tick(kStep);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    int begins, ends;
  };
  // The counts are running totals, and each step starts from where the last one left off. The
  // circles touch within 0.5 + 0.25 = 0.75: x = 0.5 is inside and 1.5 is outside, until scale 6
  // makes the radius 1.5 and the reach 2. At x = 3 the radius 3 gives a reach of 3.5, and the
  // offset of 5 moves the centre to x = 8.
  const Step steps[] = {
      {"nothing moved", [] {}, 0, 0},
      {"parent moves over the mask", [&] { parent->transform().setPosition({0.5f, 0, 0}); }, 1, 0},
      {"parent moves away", [&] { parent->transform().setPosition({1.5f, 0, 0}); }, 1, 1},
      {"parent grows the circle", [&] { parent->transform().setLocalScale({6, 6, 1}); }, 2, 1},
      {"reparented far away", [&] { sprite->transform().SetParent(&far->transform(), false); }, 2, 2},
      {"reparented onto the mask", [&] { sprite->transform().SetParent(&near->transform(), false); }, 3, 2},
      {"moved off in place", [&] { sprite->transform().setLocalPosition({3, 0, 0}); }, 3, 3},
      {"its own radius grows", [&] { circle->setRadius(3); }, 4, 3},
      {"its own offset moves it off", [&] { circle->offset = {5, 0}; }, 4, 4},
  };
  for (const Step& s : steps) {
    s.change();
    settle();
    EXPECT_EQ(sp->begins, s.begins) << s.what;
    EXPECT_EQ(sp->ends, s.ends) << s.what;
    EXPECT_EQ(mp->begins, s.begins) << s.what;
  }
}
