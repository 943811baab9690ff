/*
 * Runs scene loading, events, execution order and destruction against real engines. The test
 * components register their fields under string names, and the JSON written to the temp folder
 * uses those same names, so both sides have to change together. Each test that loads a file
 * installs the loader on its engine first, then loads at once or queues a load that Tick carries
 * out. The destroy counter and the order log are shared by all instances, so tests reset them
 * before use.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Project.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Event.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

namespace {
class Holder : public Behaviour {
  CG_OBJECT(Holder)
 public:
  float speed = 1;
  Ref<SceneObject> target;
  std::vector<int> list;
  // Static so it can still be read after the component that raised it is gone.
  static inline int destroyed = 0;
  void OnDestroyed() override { ++destroyed; }
};
CG_DEFINE_TYPE(Holder, Behaviour, "SceneTestHolder") {
  b.field("speed", &Holder::speed);
  b.field("target", &Holder::target);
  b.field("list", &Holder::list);
}

std::string WriteTemp(const std::string& name, const std::string& text) {
  std::string p = testing::TempDir() + name;
  FILE* f = fopen(p.c_str(), "w");
  fputs(text.c_str(), f);
  fclose(f);
  return p;
}

// A points at id 2, an object that appears later in the text, so the reference can be resolved
// only once that object has been read.
const char* kScene = R"({"name": "Level", "objects": [
  {"id": 1, "name": "A", "tag": "Player", "position": [1, 2, 0],
   "components": [{"type": "SceneTestHolder", "speed": 3.5, "target": 2, "list": [1, 2]}],
   "children": [{"id": 2, "name": "B", "active": false}]}
]})";
}  // namespace

TEST(SceneFiles, LoadBuildsObjectsAndResolvesIds) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  std::string p = WriteTemp("level.scene.json", kScene);
  ASSERT_TRUE(e.LoadSceneFileNow(p, 3));
  SceneObject* a = e.FindWithTag("Player");
  ASSERT_NE(a, nullptr);
  auto* h = a->GetComponent<Holder>();
  EXPECT_EQ(h->speed, 3.5f);
  EXPECT_EQ(h->list, (std::vector<int>{1, 2}));
  ASSERT_TRUE(h->target);
  EXPECT_EQ(h->target->name(), "B");
  EXPECT_FALSE(h->target->activeInHierarchy());
  EXPECT_EQ(e.activeScene().buildIndex(), 3);
  EXPECT_EQ(e.Find("B"), nullptr);  // inactive objects are not found
}

TEST(SceneFiles, BadFileNamesFileAndPathAndKeepsCurrentScene) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  e.CreateObject("keep");
  struct Case {
    const char* text;
    const char* needle;
  };
  // The cases fail at different stages: four are valid JSON with bad content, the last is cut off.
  for (auto c : {Case{R"({"objects": [{"components": [{"type": "SceneTestHolder", "speed": "fast"}]}]})",
                      "objects[0].components[0].speed: expected a number"},
                 Case{R"({"objects": [{"components": [{"type": "Nope"}]}]})", "unknown component type 'Nope'"},
                 Case{R"({"objects": [{"components": [{"type": "SceneTestHolder", "target": 9}]}]})",
                      "no object with id 9"},
                 Case{R"({"objects": [{"tag": "NotATag"}]})", "tag 'NotATag' is not defined"},
                 Case{R"({"objects": [ )", "not valid JSON"}}) {
    LogCapture log;
    std::string p = WriteTemp("bad.scene.json", c.text);
    EXPECT_FALSE(e.LoadSceneFileNow(p, 1));
    // One mistake gives one line, not a trail of follow-up errors; ASSERT also guards the
    // lines()[0] reads below.
    ASSERT_EQ(log.lines().size(), 1u) << c.text;
    EXPECT_NE(log.lines()[0].text.find("bad.scene.json"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find(c.needle), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(e.Find("keep"), nullptr);
  }
}

TEST(SceneFiles, LoadReplacesObjectsAndKeepsSurvivors) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  std::string p = WriteTemp("level2.scene.json", kScene);
  e.buildList() = {p};
  SceneObject* old = e.CreateObject("old");
  SceneObject* kept = e.CreateObject("kept");
  Ref<SceneObject> oldRef = old, keptRef = kept;
  e.DontDestroyOnLoad(*kept);
  Holder::destroyed = 0;
  old->AddComponent<Holder>();
  e.LoadScene(0);
  EXPECT_TRUE(oldRef);  // at the end of the frame
  e.Tick(0.016f);
  EXPECT_FALSE(oldRef);
  // The Holder loaded from the file is alive, so the count is just the one on "old".
  EXPECT_EQ(Holder::destroyed, 1);
  EXPECT_TRUE(keptRef);
  EXPECT_NE(e.FindWithTag("Player"), nullptr);
}

TEST(Events, SubscribeUnsubscribeRules) {
  struct Target {
    int n = 0;
    void Hit() { ++n; }
    void Other() { n += 100; }
  } t, u;
  auto ev = Event<>::WithDoNothing();
  ev.Add(&t, &Target::Hit);
  ev.Add(&u, &Target::Hit);
  ev.Add(&t, &Target::Hit);
  ev.Remove(&t, &Target::Other);  // not subscribed: no change
  // The do-nothing handler plus three Adds; the same target and method may be added twice.
  EXPECT_EQ(ev.count(), 4u);
  ev.Remove(&t, &Target::Hit);  // the last (t, Hit)
  ev.Invoke();
  EXPECT_EQ(t.n, 1);
  EXPECT_EQ(u.n, 1);
  ev.Remove(&t, &Target::Hit);
  ev.Remove(&u, &Target::Hit);
  EXPECT_EQ(ev.count(), 1u);
  ev.Invoke();  // the do-nothing handler alone
}

namespace {
std::vector<std::string> g_order;
class Late : public Behaviour {
  CG_OBJECT(Late)
 public:
  void OnCreate() override { g_order.push_back("late:create"); }
  void OnFrame() override { g_order.push_back("late"); }
};
CG_DEFINE_TYPE(Late, Behaviour, "OrderTestLate") { b.order(10); }
class First : public Behaviour {
  CG_OBJECT(First)
 public:
  void OnCreate() override { g_order.push_back("first:create"); }
  void OnFrame() override { g_order.push_back("first"); }
};
CG_DEFINE_TYPE(First, Behaviour, "OrderTestFirst") { b.order(-50); }
}  // namespace

TEST(ExecutionOrder, CreationAndFramesFollowTypeOrderOnLoad) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  // Late comes first in the file, so file order would create it first; the lower order, -50
  // against 10, must win.
  std::string p = WriteTemp("order.scene.json", R"({"objects": [
    {"components": [{"type": "OrderTestLate"}]}, {"components": [{"type": "OrderTestFirst"}]}]})");
  g_order.clear();
  ASSERT_TRUE(e.LoadSceneFileNow(p, 0));
  e.Tick(0.016f);
  EXPECT_EQ(g_order, (std::vector<std::string>{"first:create", "late:create", "first", "late"}));
}

TEST(Destroy, DeferredImmediateAndDelayed) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  Ref<SceneObject> a = e.CreateObject("a"), b = e.CreateObject("b"), c = e.CreateObject("c");
  e.Destroy(a.get());
  e.DestroyImmediate(b.get());
  e.Destroy(c.get(), 0.05f);
  // Destroy leaves the object alive until the tick, while DestroyImmediate has already emptied b.
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  e.Tick(0.02f);
  EXPECT_FALSE(a);
  EXPECT_TRUE(c);
  // With the tick above, the time reaches 0.04, 0.06 and 0.08, so the 0.05 delay has run out by
  // the third tick of the four.
  e.Tick(0.02f);
  e.Tick(0.02f);
  e.Tick(0.02f);
  EXPECT_FALSE(c);
}
