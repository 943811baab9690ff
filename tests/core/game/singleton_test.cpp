/*
 * Exercises three singleton bases through small types declared here: one that finds or creates its
 * instance, one that only reports a missing instance, and one backed by assets. Each test builds
 * its own Engine and scene loader, then compares the accessor's result with the captured log to
 * tell whether an instance was created, found, refused or replaced. The probe types record what
 * they see during their own creation steps, which run inside a scene load or AddComponent. Those
 * records are static and outlive an engine, so tests that count awake events reset the counter
 * first.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Singleton.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/scene/Scene.hpp"
#include "tests/core/pools/TempAssets.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

namespace {
// Goes up once for each Solo whose creation step gets as far as OnAwakeEvent, so a removed
// duplicate leaves it unchanged.
int g_awakeEvents = 0;

class Solo : public Singleton<Solo> {
  CG_OBJECT(Solo)
 protected:
  void OnAwakeEvent() override { ++g_awakeEvents; }
};
// Handing the builder to the base lets a scene file set the base's own fields, such as
// m_IsSingletonLogsEnabled in the tests below.
CG_DEFINE_TYPE(Solo, Behaviour, "Solo") { Singleton<Solo>::ReflectSingleton(b); }

// Reads the accessor from its own creation step, before the next object's
// creation step has run.
class SoloProbe : public Behaviour {
  CG_OBJECT(SoloProbe)
 public:
  inline static Solo* seen = nullptr;
  inline static std::string seenName;
  void OnCreate() override {
    seen = Solo::Instance();
    // The name is copied at this moment, so a later rename or destruction of the object cannot
    // change what the test compares.
    seenName = seen ? seen->gameObject().name() : "";
  }
};
CG_DEFINE_TYPE(SoloProbe, Behaviour, "SoloProbe") {}

// Flips the quitting flag, which no class of the game sets.
class Quitter : public Singleton<Quitter> {
  CG_OBJECT(Quitter)
 public:
  // The flag is static, so it would carry over into the next engine. The test that turns it on
  // must also turn it off.
  static void SetQuitting(bool q) { applicationIsQuitting = q; }
  inline static std::string nameAtCreation;

 protected:
  // Runs while the accessor is still building the object, before the rename, so it captures
  // "GameObject" and not "[Singleton] Quitter".
  void OnAwakeEvent() override { nameAtCreation = gameObject().name(); }
};
CG_DEFINE_TYPE(Quitter, Behaviour, "Quitter") { Singleton<Quitter>::ReflectSingleton(b); }

class Mono : public SorvelLibrary::Core::MonoSingleton<Mono> {
  CG_OBJECT(Mono)
};
CG_DEFINE_TYPE(Mono, Behaviour, "Mono") {}

class Settings : public SingletonScriptableObject<Settings> {
  CG_OBJECT(Settings)
};
CG_DEFINE_TYPE(Settings, SettingsAsset, "SingletonTestSettings") {}
}  // namespace

TEST(Singleton, AccessorCreatesOnceAndLogsOnce) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  LogCapture log;
  EXPECT_TRUE(Solo::IsInstanceNull());
  Solo* a = Solo::Instance();
  Solo* b = Solo::Instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->gameObject().name(), "[Singleton] Solo");
  // One line after two calls shows that the second call reused the first instance.
  EXPECT_EQ(log.count(LogLevel::Info, "[Singleton] An instance of 'Solo' was created: [Singleton] Solo"), 1);
  e.Destroy(&a->gameObject());
  // Destroy is followed by a tick so that the removal has happened before the accessor's state is
  // read; DestroyImmediate, used further down, needs no tick.
  e.Tick(0.02f);
  EXPECT_TRUE(Solo::IsInstanceNull());
}

TEST(Singleton, FoundInstanceIsLoggedOnlyWhenItsLogsAreOn) {
  struct Case {
    bool logsEnabled;
    int lines;
  };
  // The flag affects only the "Found instance" line: true gives 1 line, false gives 0. The probe
  // stands first in the scene, so its OnCreate asks for Solo before the placed one has registered
  // itself, which forces the search.
  for (Case c : {Case{true, 1}, Case{false, 0}}) {
    Engine e;
    eng::InstallSceneFileLoader(e);
    LogCapture log;
    TempAssets files(e);
    files.write("scene.json", R"({"objects": [{"name": "probe", "components": [{"type": "SoloProbe"}]},
        {"name": "placed", "components": [{"type": "Solo", "m_IsSingletonLogsEnabled": )" +
                                  std::string(c.logsEnabled ? "true" : "false") + "}]}]}");
    ASSERT_TRUE(e.LoadSceneFileNow("scene.json"));
    EXPECT_EQ(log.count(LogLevel::Info, "[Singleton] Found instance of 'Solo': placed"), c.lines) << c.logsEnabled;
    EXPECT_EQ(log.count(LogLevel::Info, "was created"), 0);
  }
}

// The scene's instance is found before its own creation step runs; that step
// then sees itself registered and carries on (no duplicate removal).
TEST(Singleton, AccessorBeforeTheInstancesCreationStepFindsIt) {
  struct Case {
    const char* order;
    const char* json;
  };
  // Both layouts create the probe before Solo: once across two objects, once within the component
  // list of a single object.
  const Case cases[] = {
      {"probe first", R"({"objects": [{"name": "probe", "components": [{"type": "SoloProbe"}]},
                                     {"name": "placed", "components": [
                                       {"type": "Solo", "m_IsSingletonLogsEnabled": true}]}]})"},
      {"same object, probe first", R"({"objects": [{"name": "placed", "components": [
                                     {"type": "SoloProbe"}, {"type": "Solo", "m_IsSingletonLogsEnabled": true}]}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Engine e;
    eng::InstallSceneFileLoader(e);
    LogCapture log;
    TempAssets files(e);
    files.write("scene.json", c.json);
    g_awakeEvents = 0;
    // Cleared for each case, because a pointer left from the previous engine would satisfy the
    // non-null check below.
    SoloProbe::seen = nullptr;
    ASSERT_TRUE(e.LoadSceneFileNow("scene.json"));
    ASSERT_NE(SoloProbe::seen, nullptr);
    EXPECT_EQ(SoloProbe::seenName, "placed");
    EXPECT_EQ(log.count(LogLevel::Info, "[Singleton] Found instance of 'Solo': placed"), 1) << "found by the search";
    EXPECT_EQ(g_awakeEvents, 1) << "its creation step went on to OnAwakeEvent";
    // A duplicate would be gone only after a tick, so the instance is compared again once the tick
    // has passed.
    e.Tick(0.02f);
    EXPECT_EQ(Solo::Instance(), SoloProbe::seen) << "not removed as a duplicate";
    EXPECT_EQ(log.count(LogLevel::Info, "was created"), 0);
  }
}

TEST(Singleton, QuittingAccessorWarnsAndCreatesNothing) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  LogCapture log;
  Quitter::SetQuitting(true);
  EXPECT_EQ(Quitter::Instance(), nullptr);
  EXPECT_EQ(Quitter::Instance(), nullptr);
  // Each refused call warns again, hence 2, and the Find below confirms that no object was made on
  // the side.
  EXPECT_EQ(log.count(LogLevel::Warning, "[Singleton] IsQuitting Instance 'Quitter' is null, returning."), 2);
  EXPECT_EQ(e.Find("[Singleton] Quitter"), nullptr);

  auto* live = e.CreateObject("live")->AddComponent<Quitter>();
  EXPECT_EQ(Quitter::Instance(), live) << "a live instance is still returned";
  // Removed at once, so that the accessor below has no instance to find and must create one.
  e.DestroyImmediate(&live->gameObject());

  Quitter::SetQuitting(false);
  Quitter* made = Quitter::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Quitter::nameAtCreation, "GameObject") << "a new object has the engine's default name until renamed";
  EXPECT_EQ(made->gameObject().name(), "[Singleton] Quitter");
}

TEST(Singleton, DuplicateDestroysItsObjectWithoutAwakeEvent) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  g_awakeEvents = 0;
  SceneObject* first = e.CreateObject("first");
  first->AddComponent<Solo>();
  SceneObject* second = e.CreateObject("second");
  SceneObject* child = e.CreateObject("child", &second->transform());
  // A Ref turns false once its object is destroyed, which a raw pointer could not show. The child
  // is watched because the duplicate must take its whole object down, not just the component.
  Ref<SceneObject> childRef = child;
  second->AddComponent<Solo>();
  // Only the first Solo counted; the second was recognised as a duplicate before its OnAwakeEvent.
  EXPECT_EQ(g_awakeEvents, 1);
  e.Tick(0.02f);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Solo::Instance()->gameObject().name(), "first");
}

TEST(Singleton, DontDestroyLoadChildMovesToRootAndSurvivesLoad) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  SceneObject* parent = e.CreateObject("parent");
  SceneObject* holder = e.CreateObject("holder", &parent->transform());
  // Kept inactive so that DontDestroyLoad can be set before the creation step runs; activating the
  // holder then runs it with the flag already true.
  holder->SetActive(false);
  auto* s = holder->AddComponent<Solo>();
  s->DontDestroyLoad = true;
  holder->SetActive(true);
  EXPECT_EQ(holder->transform().parent(), nullptr);
  e.NewScene("next");
  EXPECT_EQ(Solo::Instance(), s);
}

TEST(Singleton, MonoSingletonLogsNullAndLaterWins) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  LogCapture log;
  EXPECT_EQ(Mono::Instance(), nullptr);
  EXPECT_EQ(Mono::Instance(), nullptr);
  // This accessor creates nothing and logs an error on each empty read, so two reads give two
  // lines.
  EXPECT_EQ(log.count(LogLevel::Error, "Mono is NULL"), 2);
  e.CreateObject("a")->AddComponent<Mono>();
  auto* later = e.CreateObject("b")->AddComponent<Mono>();
  // The second component takes over the registration, the reverse of Solo, where the first one
  // stays.
  EXPECT_EQ(Mono::Instance(), later);
}

TEST(Singleton, ScriptableObjectMissingThenTwo) {
  Engine e;
  eng::InstallSceneFileLoader(e);
  LogCapture log;
  EXPECT_EQ(Settings::Instance(), nullptr);
  EXPECT_EQ(Settings::Instance(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "[SingletonScriptableObject] Something is wrong."), 2);
  auto* first = e.assets().Add(std::make_unique<Settings>());
  e.assets().Add(std::make_unique<Settings>());
  EXPECT_EQ(Settings::Instance(), first);
  EXPECT_EQ(Settings::Instance(), first);
  // Two reads with two assets present give one error, so the check for extras is not repeated once
  // an instance has been picked.
  EXPECT_EQ(log.count(LogLevel::Error, "[SingletonScriptableObject] You have more than 1 object"), 1);
}
