/*
 * Checks the bookkeeping of Pool and of the static per-type registry on top of it, using a
 * counting factory to see exactly when objects are created. The tests follow an object from
 * creation through handing out and return, then cover pools without a factory, destroyed entries
 * and factories that yield null. The registry's pools are static and outlive a test, so its test
 * clears them before and after use.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/pools/AbstactPoolManager.hpp"
#include "core/pools/Pool.hpp"
#include "engine/runtime/Engine.hpp"

using namespace eng;

namespace {
// Counts creations and names each object after its number, so a test can tell which one it got.
// The function captures this, so the Maker must outlive each pool that keeps it.
struct Maker {
  Engine& e;
  int made = 0;
  PoolCreateFunc func() {
    return [this] {
      ++made;
      return e.CreateObject("item" + std::to_string(made));
    };
  }
};
}  // namespace

TEST(Pool, HandsOutFirstFreeAndGrowsByOne) {
  Engine e;
  Maker m{e};
  Pool pool(m.func(), 3);
  EXPECT_EQ(m.made, 3);
  EXPECT_EQ(pool.ObjectsInPool.Count(), 3);

  std::vector<SceneObject*> out;
  // Three requests use up the initial objects and the last two create one each, which gives 5
  // made.
  for (int i = 0; i < 5; ++i) out.push_back(pool.GetFromPool());
  EXPECT_EQ(m.made, 5) << "each request that finds nothing free makes exactly one object";
  EXPECT_EQ(std::set<SceneObject*>(out.begin(), out.end()).size(), 5u) << "never the same object twice while out";
  for (auto& [obj, rec] : pool.ObjectsInPool) EXPECT_FALSE(rec.Free) << obj->name();

  // Returned in the order 3, 1 but handed out as 1, 3: the position in the pool decides, not the
  // time of return.
  pool.BackToPool(out[3]);
  pool.BackToPool(out[1]);
  EXPECT_EQ(pool.GetFromPool(), out[1]) << "first free in insertion order";
  EXPECT_EQ(pool.GetFromPool(), out[3]);
  EXPECT_EQ(m.made, 5);
}

TEST(Pool, ListPoolNeedsTheCallersFunctionToGrow) {
  Engine e;
  Ref<SceneObject> a = e.CreateObject("a"), b = e.CreateObject("b");
  Pool pool({a, b});
  EXPECT_FALSE(pool.func);
  SceneObject* stranger = e.CreateObject("stranger");
  pool.BackToPool(stranger);  // not in the pool: ignored
  EXPECT_EQ(pool.ObjectsInPool.Count(), 2);

  EXPECT_EQ(pool.GetFromPool(), a.get());
  EXPECT_EQ(pool.GetFromPool(), b.get());
  // A pool built from a list has no creation function, so once a and b are out it can only grow
  // when the caller passes one in.
  EXPECT_THROW(pool.GetFromPool(), std::logic_error);
  Maker m{e};
  SceneObject* grown = pool.GetFromPool(m.func());
  EXPECT_EQ(m.made, 1);
  EXPECT_FALSE(pool.ObjectsInPool.at(grown).Free);

  // A null entry in the list is refused at construction, before it could ever be handed out.
  EXPECT_THROW(Pool({a, Ref<SceneObject>()}), std::invalid_argument);
}

TEST(Pool, DestroyedObjectIsNeverHandedOut) {
  Engine e;
  Maker m{e};
  Pool pool(m.func(), 2);
  // A copy of the key, not a reference into the pool, so it stays usable whatever the pool does
  // with the dead entry.
  auto first = pool.ObjectsInPool.begin()->first;
  e.DestroyImmediate(first.get());
  SceneObject* got = pool.GetFromPool();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->name(), "item2");
  EXPECT_NE(pool.GetFromPool(), nullptr) << "grows instead of returning the dead one";
  // Two at construction plus one when item1 was dead and item2 was out.
  EXPECT_EQ(m.made, 3);
}

TEST(Pool, FunctionThatMakesNothingFailsTheRequest) {
  Engine e;
  Pool pool([]() -> SceneObject* { return nullptr; }, 0);
  // The null result must not be stored either: the count stays 0 after the throw.
  EXPECT_THROW(pool.GetFromPool(), std::runtime_error);
  EXPECT_EQ(pool.ObjectsInPool.Count(), 0);
}

namespace {
// Empty tag types: each one selects its own static registry, so a pool installed under one is not
// visible under the other.
struct RegistryA {};
struct RegistryB {};
}  // namespace

TEST(AbstactPoolManager, RegistriesPerTypeAndNoActivation) {
  Engine e;
  Maker m{e};
  using A = AbstactPoolManager<RegistryA>;
  using B = AbstactPoolManager<RegistryB>;
  A::AllPools.Clear();
  B::AllPools.Clear();

  SceneObject* first = A::GetFromPool(ePoolItem::Item, RegistryA{}, m.func());
  EXPECT_EQ(m.made, 1) << "a fresh id gets a pool of one, which is handed out";
  EXPECT_EQ(B::AllPools.Count(), 0);
  first->SetActive(false);
  SceneObject* second = A::GetFromPool(ePoolItem::Item, RegistryA{}, m.func());
  EXPECT_NE(second, first);
  EXPECT_FALSE(first->activeSelf()) << "handed out as it is";

  A::BackToPool(ePoolItem::Item, second);
  EXPECT_TRUE(second->activeSelf()) << "given back, not deactivated";
  EXPECT_EQ(A::GetFromPool(ePoolItem::Item, RegistryA{}, m.func()), second);

  Ref<SceneObject> x = e.CreateObject("x");
  B::PoolInstaller(ePoolItem::Item, {x});
  // Installing an id twice throws and leaves the first pool with its single object.
  EXPECT_THROW(B::PoolInstaller(ePoolItem::Item, {x}), std::invalid_argument);
  EXPECT_EQ(B::AllPools.at(ePoolItem::Item).ObjectsInPool.Count(), 1);
  A::AllPools.Clear();
  B::AllPools.Clear();
}
