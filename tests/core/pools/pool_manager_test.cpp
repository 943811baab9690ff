/*
 * Drives PoolManager through a real Engine with templates and scenes written to a temporary
 * folder. The fixture builds a manager with one definition of three coins, and its tests cover the
 * first request for an id, prebaking, returning objects and failing requests. The two scene tests
 * load the manager from JSON instead, to check what survives a scene load and how a pool stored in
 * scene data grows. Fields are filled while the host object is inactive, so that they are in place
 * before the component is first enabled.
 */
#include <gtest/gtest.h>

#include "core/pools/PoolManager.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "tests/core/pools/TempAssets.hpp"

using namespace eng;

namespace {
struct Pools : ::testing::Test {
  Engine e;
  // Declared after the engine because its constructor points that engine's asset root at the new
  // folder.
  TempAssets files{e};
  PoolManager* pm = nullptr;
  SceneObject* coin = nullptr;

  void SetUp() override {
    eng::InstallSceneFileLoader(e);
    files.write("coin.json", TemplateJson("Coin"));
    coin = e.assets().LoadTemplate("coin.json");
    ASSERT_NE(coin, nullptr);
    SceneObject* o = e.CreateObject("pools");
    o->transform().setPosition({5, 0, 0});
    // The host stays inactive until PoolItems is set, so enabling the manager finds the definition
    // already there.
    o->SetActive(false);
    pm = o->AddComponent<PoolManager>();
    pm->PoolItems.Set(ePoolItem::Item, PoolDefinition{coin, 3});
    o->SetActive(true);
  }
  int ChildCount(const Transform& t) { return t.childCount(); }
};
}  // namespace

// The first request for an id with no pool only installs the pool and returns null; the second
// request gets the object. The pool made this way holds one child, although the definition asks
// for 3.
TEST_F(Pools, SpawnOnFreshIdInstallsAndReturnsNothingFirst) {
  EXPECT_EQ(pm->SpawnObject(ePoolItem::Item), nullptr);
  SceneObject* poolObject = e.Find("Coin Pool");
  ASSERT_NE(poolObject, nullptr);
  ASSERT_EQ(poolObject->transform().childCount(), 1);
  SceneObject* got = pm->SpawnObject(ePoolItem::Item);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(got->activeInHierarchy());
  EXPECT_EQ(&got->transform(), poolObject->transform().GetChild(0));
  EXPECT_EQ(got->transform().position(), (Vector3{1, 2, 0})) << "the template's world position is kept";
}

TEST_F(Pools, PrebakeTwiceLeavesOneHolderWithOnePoolPerDefinition) {
  pm->Prebake();
  SceneObject* firstHolder = &pm->m_Holder->gameObject();
  // A Ref turns false once its object is destroyed. The raw pointer would merely dangle, so it
  // could not show that the second Prebake removed the first holder.
  Ref<SceneObject> oldHolder = firstHolder;
  pm->Prebake();
  EXPECT_FALSE(oldHolder) << "the old holder is destroyed at once";
  ASSERT_EQ(pm->transform().childCount(), 1);
  Transform* holder = pm->transform().GetChild(0);
  EXPECT_EQ(holder, pm->m_Holder.get());
  EXPECT_EQ(holder->gameObject().name(), "PoolHolder");
  // One holder, one pool and three inactive coins: a second Prebake that added to the first would
  // leave two pools or six coins.
  ASSERT_EQ(holder->childCount(), 1);
  Transform* pool = holder->GetChild(0);
  EXPECT_EQ(pool->gameObject().name(), "Coin Pool");
  ASSERT_EQ(pool->childCount(), 3);
  for (Transform* c : pool->children()) EXPECT_FALSE(c->gameObject().activeSelf());
  EXPECT_EQ(pm->AllPools.Count(), 1);
  EXPECT_EQ(pm->AllPools.at(ePoolItem::Item).ObjectsInPool.Count(), 3);
}

TEST_F(Pools, BackToPoolDeactivatesAndFrees) {
  pm->Prebake();
  SceneObject* a = pm->SpawnObject(ePoolItem::Item);
  SceneObject* b = pm->SpawnObject(ePoolItem::Item);
  pm->BackToPool(a, ePoolItem::Item);
  EXPECT_FALSE(a->activeSelf());
  // With a and b out, the third coin is free as well. Getting a back shows that the earliest free
  // entry wins and that BackToPool really marked it free.
  EXPECT_EQ(pm->SpawnObject(ePoolItem::Item), a);

  // Clearing the registry drops the records but not the scene objects, so b is still valid and
  // simply has no pool to return to.
  pm->AllPools.Clear();
  pm->BackToPool(b, ePoolItem::Item);
  EXPECT_TRUE(b->activeSelf()) << "no pool for the id: the object stays active";
}

TEST_F(Pools, BadRequestsFailClearlyAndLeaveNothingBehind) {
  LogCapture log;
  // Without a definition the manager cannot build a pool on demand, so the request must throw
  // instead of returning the null that a fresh id gives.
  pm->PoolItems.Clear();
  try {
    pm->SpawnObject(ePoolItem::Item);
    FAIL() << "expected a missing-key error";
  } catch (const std::out_of_range& err) {
    EXPECT_NE(std::string(err.what()).find("no pool definition"), std::string::npos);
  }

  pm->PoolInstaller(coin, 2, ePoolItem::Item);
  size_t objects = e.activeScene().objects().size();
  // The duplicate id has to be rejected before any cloning. The scene's object count and the
  // pool's count of 2 both stay as they were, so a late check that left stray copies would show
  // here.
  EXPECT_THROW(pm->PoolInstaller(coin, 2, ePoolItem::Item), std::invalid_argument);
  EXPECT_EQ(e.activeScene().objects().size(), objects);
  EXPECT_EQ(pm->AllPools.at(ePoolItem::Item).ObjectsInPool.Count(), 2);

  // Null arguments are logged as errors and do not throw, unlike the missing definition and the
  // duplicate id above.
  EXPECT_EQ(PoolManager::InstantiateObject(nullptr, nullptr), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "You should reference the Prefab from the Asset Menu"), 1);
  pm->BackToPool(nullptr, ePoolItem::Item);
  EXPECT_EQ(log.count(LogLevel::Error, "BackToPool was given no object"), 1);
}

namespace {
// A manager kept across loads; its definition names the template by path.
std::string KeptManagerScene(const std::string& name) {
  // The two lists pair up by index: key 0, which the test requests as ePoolItem::Item, gets the
  // first value, a coin definition with quantity 2.
  return R"({"name": ")" + name + R"(", "objects": [{"id": 1, "name": "pools )" + name + R"(", "components": [
    {"type": "PoolManager", "TypeLoad": 1,
     "PoolItems": {"keyData": [0], "valueData": [{"Template": "coin.json", "Quantity": 2}]}}]}]})";
}
}  // namespace

TEST(PoolManagerLoads, DontDestroyManagerAndItsPoolsSurviveALoad) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  TempAssets files(e);
  files.write("coin.json", TemplateJson("Coin"));
  files.write("a.json", KeptManagerScene("A"));
  files.write("b.json", KeptManagerScene("B"));
  ASSERT_TRUE(e.LoadSceneFileNow("a.json", 0));
  PoolManager* pm = PoolManager::Instance();
  ASSERT_NE(pm, nullptr);
  // The manager has moved out of the loaded scene into the persistent one, which is why loading
  // b.json does not take it away.
  EXPECT_EQ(pm->gameObject().scene(), e.persistentScene());
  pm->Prebake();
  // Held as a Ref so that the check after the load can tell a surviving object from a destroyed
  // one.
  Ref<SceneObject> out = pm->SpawnObject(ePoolItem::Item);
  ASSERT_TRUE(out);

  ASSERT_TRUE(e.LoadSceneFileNow("b.json", 1));
  e.Tick(0.02f);
  EXPECT_EQ(PoolManager::Instance(), pm);
  EXPECT_EQ(e.Find("pools B"), nullptr) << "the new scene's copy removed itself";
  EXPECT_TRUE(out) << "pooled objects live under the kept manager";
  pm->BackToPool(out.get(), ePoolItem::Item);
  // Once returned, the object is again the first free entry, so the same pointer comes back.
  EXPECT_EQ(pm->SpawnObject(ePoolItem::Item), out.get());
  SceneObject* second = pm->SpawnObject(ePoolItem::Item);
  // The pool holds 2 objects and both are out by now, so this third request has to grow it to 3.
  // The new object must land in the persistent scene too, or the next load would destroy it.
  SceneObject* grown = pm->SpawnObject(ePoolItem::Item);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->scene(), e.persistentScene());
  EXPECT_EQ(pm->AllPools.at(ePoolItem::Item).ObjectsInPool.Count(), 3);
}

TEST(PoolManagerLoads, BakedPoolFromSceneDataGrowsThroughTheDefinition) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  TempAssets files(e);
  files.write("coin.json", TemplateJson("Coin"));
  // Baked: object 11 is out, 12 is free; the stored pool has no creation function.
  files.write("baked.json", R"json({"objects": [{"id": 1, "name": "pools", "components": [
    {"type": "PoolManager", "m_Holder": 10,
     "PoolItems": {"keyData": [0], "valueData": [{"Template": "coin.json", "Quantity": 2}]},
     "AllPools": {"keyData": [0], "valueData": [{"ObjectsInPool": {"keyData": [11, 12],
        "valueData": [{"ItemObject": 11, "Free": false}, {"ItemObject": 12, "Free": true}]}}]}}],
    "children": [{"id": 10, "name": "PoolHolder", "children": [{"id": 20, "name": "Coin Pool", "children": [
        {"id": 11, "name": "Coin(Clone)"}, {"id": 12, "name": "Coin(Clone)", "active": false}]}]}]}]})json");
  ASSERT_TRUE(e.LoadSceneFileNow("baked.json", 0));
  PoolManager* pm = PoolManager::Instance();
  ASSERT_NE(pm, nullptr);
  Transform* poolObject = pm->m_Holder->GetChild(0);
  // Child 1 is object 12, the entry stored as free; object 11 comes first but is stored as out, so
  // it must be skipped.
  SceneObject* free = &poolObject->GetChild(1)->gameObject();
  EXPECT_EQ(pm->SpawnObject(ePoolItem::Item), free);
  EXPECT_TRUE(free->activeSelf());
  // Both baked entries are out now. The stored pool cannot create objects by itself, so the
  // manager has to go back to the definition's template, which brings the count from 2 to 3.
  SceneObject* grown = pm->SpawnObject(ePoolItem::Item);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->transform().parent(), pm->m_Holder.get()) << "copied under the holder itself";
  EXPECT_TRUE(grown->activeSelf());
  EXPECT_EQ(pm->AllPools.at(ePoolItem::Item).ObjectsInPool.Count(), 3);
}
