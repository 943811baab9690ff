#include <gtest/gtest.h>

#include "core/Singleton.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;

namespace {
int g_awakeEvents = 0;

class Solo : public Singleton<Solo> {
  CG_OBJECT(Solo)
 protected:
  void OnAwakeEvent() override { ++g_awakeEvents; }
};
CG_DEFINE_TYPE(Solo, Behaviour, "Solo") { Singleton<Solo>::ReflectSingleton(b); }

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
  LogCapture log;
  EXPECT_TRUE(Solo::IsInstanceNull());
  Solo* a = Solo::Instance();
  Solo* b = Solo::Instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->gameObject().name(), "[Singleton] Solo");
  EXPECT_EQ(log.count(LogLevel::Info, "[Singleton] An instance of 'Solo' was created: [Singleton] Solo"), 1);
  e.Destroy(&a->gameObject());
  e.Tick(0.02f);
  EXPECT_TRUE(Solo::IsInstanceNull());
}

TEST(Singleton, DuplicateDestroysItsObjectWithoutAwakeEvent) {
  Engine e;
  g_awakeEvents = 0;
  SceneObject* first = e.CreateObject("first");
  first->AddComponent<Solo>();
  SceneObject* second = e.CreateObject("second");
  SceneObject* child = e.CreateObject("child", &second->transform());
  Ref<SceneObject> childRef = child;
  second->AddComponent<Solo>();
  EXPECT_EQ(g_awakeEvents, 1);
  e.Tick(0.02f);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Solo::Instance()->gameObject().name(), "first");
}

TEST(Singleton, DontDestroyLoadChildMovesToRootAndSurvivesLoad) {
  Engine e;
  SceneObject* parent = e.CreateObject("parent");
  SceneObject* holder = e.CreateObject("holder", &parent->transform());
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
  LogCapture log;
  EXPECT_EQ(Mono::Instance(), nullptr);
  EXPECT_EQ(Mono::Instance(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "Mono is NULL"), 2);
  e.CreateObject("a")->AddComponent<Mono>();
  auto* later = e.CreateObject("b")->AddComponent<Mono>();
  EXPECT_EQ(Mono::Instance(), later);
}

TEST(Singleton, ScriptableObjectMissingThenTwo) {
  Engine e;
  LogCapture log;
  EXPECT_EQ(Settings::Instance(), nullptr);
  EXPECT_EQ(Settings::Instance(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "[SingletonScriptableObject] Something is wrong."), 2);
  auto* first = e.assets().Add(std::make_unique<Settings>());
  e.assets().Add(std::make_unique<Settings>());
  EXPECT_EQ(Settings::Instance(), first);
  EXPECT_EQ(Settings::Instance(), first);
  EXPECT_EQ(log.count(LogLevel::Error, "[SingletonScriptableObject] You have more than 1 object"), 1);
}
