/*
 * Exercises SimplePooling, a component that fills its list with clones of a template when enabled
 * and hands out the first inactive one. An object's active flag is the only mark of being in use,
 * so the tests change it directly to steer what Spawn picks. The remaining tests cover a missing
 * template and a template that contains the pool itself, both of which must leave the list empty
 * and log one error.
 */
#include <gtest/gtest.h>

#include "core/pools/SimplePooling.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

TEST(SimplePooling, EachEnableAddsAHundredAndSpawnReusesInactive) {
  Engine e;
  SceneObject* bullet = e.CreateObject("Bullet");
  SceneObject* host = e.CreateObject("pool");
  // Enabling is what fills the pool, so the host is kept inactive until the template is set.
  host->SetActive(false);
  auto* sp = host->AddComponent<SimplePooling>();
  sp->template_ = bullet;
  host->SetActive(true);
  ASSERT_EQ(sp->Pool.size(), 100u);
  host->SetActive(false);
  host->SetActive(true);
  // Enabling again appends another hundred and does not replace the first: 100 + 100 = 200, all
  // children of the host.
  ASSERT_EQ(sp->Pool.size(), 200u);
  EXPECT_EQ(host->transform().childCount(), 200);

  SceneObject* first = sp->Spawn();
  EXPECT_EQ(first, sp->Pool[0].get());
  EXPECT_TRUE(first->activeSelf());
  // Activated without going through Spawn, yet entry 1 counts as taken, and the next request moves
  // on to entry 2.
  sp->Pool[1]->SetActive(true);
  EXPECT_EQ(sp->Spawn(), sp->Pool[2].get()) << "first inactive in list order";

  // With no inactive entry left, Spawn must clone one more, append it as number 201 and return it
  // active.
  for (auto& o : sp->Pool) o->SetActive(true);
  SceneObject* extra = sp->Spawn();
  EXPECT_EQ(sp->Pool.size(), 201u);
  EXPECT_EQ(extra, sp->Pool.back().get());
  EXPECT_TRUE(extra->activeSelf());

  sp->BackToPool(first);
  EXPECT_FALSE(first->activeSelf());
  LogCapture log;
  // The template itself is not in the list, so returning it only logs a warning and leaves it
  // active.
  sp->BackToPool(bullet);
  EXPECT_EQ(log.count(LogLevel::Warning, "Element - Bullet not contains in pool!"), 1);
  EXPECT_TRUE(bullet->activeSelf());
}

TEST(SimplePooling, MissingTemplateIsOneLoggedError) {
  Engine e;
  LogCapture log;
  // The object is already active, so the component is enabled as soon as it is added, before a
  // template could be set.
  auto* sp = e.CreateObject("pool")->AddComponent<SimplePooling>();
  EXPECT_TRUE(sp->Pool.empty());
  EXPECT_EQ(log.count(LogLevel::Error, "OnEnabled"), 1);
}

TEST(SimplePooling, ATemplateThatHoldsThePoolIsRefused) {
  Engine e;
  LogCapture log;
  // The pool's own object, and a parent of it: cloning either clones the pool,
  // and each copy would fill itself with copies without end.
  SceneObject* self = e.CreateObject("self");
  self->SetActive(false);
  auto* own = self->AddComponent<SimplePooling>();
  own->template_ = self;
  self->SetActive(true);
  EXPECT_TRUE(own->Pool.empty());
  EXPECT_EQ(log.count(LogLevel::Error, "the template 'self' contains the pool itself"), 1);
  EXPECT_EQ(own->Spawn(), nullptr);

  SceneObject* parent = e.CreateObject("parent");
  SceneObject* child = e.CreateObject("child", &parent->transform());
  parent->SetActive(false);
  auto* inner = child->AddComponent<SimplePooling>();
  inner->template_ = parent;
  parent->SetActive(true);
  EXPECT_TRUE(inner->Pool.empty());
  EXPECT_EQ(log.count(LogLevel::Error, "the template 'parent' contains the pool itself"), 1);
  // Just self, parent and child exist; a single clone would raise the count.
  EXPECT_EQ(e.activeScene().objects().size(), 3u) << "nothing was cloned";
}
