/*
 * Checks the game manager's states, its events and the frame rate it sets, and the start of the
 * scene loader. The event lists are static and outlast each test's engine, so a test must remove
 * its handlers before the object behind them goes away. For the same reason, list sizes are
 * compared with a count taken beforehand and not with zero.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "core/game/GameManager.hpp"
#include "core/game/SceneLoader.hpp"
#include "engine/platform/publisher/PublisherSdk.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"

using namespace eng;

namespace {
// One list records both events, so a test can check their order relative to each other and not
// just how often each came.
struct Counter {
  int changes = 0, started = 0;
  std::vector<std::string> order;
  void OnChange() {
    ++changes;
    order.push_back("change");
  }
  void OnStarted() {
    ++started;
    order.push_back("started");
  }
};

// The static lists hold the address of c, so the destructor has to take both handlers out again
// before c is gone.
struct Subscribed {
  Counter c;
  Subscribed() {
    GameManager::OnGameStateChange.Add(&c, &Counter::OnChange);
    GameManager::OnLevelStarted.Add(&c, &Counter::OnStarted);
  }
  ~Subscribed() {
    GameManager::OnGameStateChange.Remove(&c, &Counter::OnChange);
    GameManager::OnLevelStarted.Remove(&c, &Counter::OnStarted);
  }
};

// Activation uses initGameState, so the object stays inactive until the field is set.
GameManager* MakeManager(Engine& e, GameStates init) {
  SceneObject* o = e.CreateObject("gm");
  o->SetActive(false);
  auto* gm = o->AddComponent<GameManager>();
  gm->initGameState = init;
  o->SetActive(true);
  return gm;
}
}  // namespace

TEST(GameManager, CreationRaisesOnceOrTwice) {
  for (auto [init, raises] : {std::pair{GameStates::Idle, 1}, std::pair{GameStates::Playing, 2}}) {
    Engine e;
    // Subscribed before the manager exists, so that the events raised during its creation are
    // counted.
    Subscribed s;
    GameManager* gm = MakeManager(e, init);
    EXPECT_EQ(s.c.changes, raises);
    EXPECT_EQ(gm->GameState(), init);
  }
}

TEST(GameManager, TransitionsAndEventOrder) {
  Engine e;
  LogCapture log;
  GameManager* gm = MakeManager(e, GameStates::Idle);
  Subscribed s;
  gm->SetGameState(GameStates::Idle);
  EXPECT_EQ(s.c.changes, 0);
  // The first call changes the state and then announces the start. The second finds the state
  // already set and raises only the start event.
  gm->StartLevel();
  gm->StartLevel();
  EXPECT_EQ(s.c.order, (std::vector<std::string>{"change", "started", "started"}));
  gm->LevelCompleted();
  gm->LevelCompleted();
  EXPECT_EQ(log.count(LogLevel::Info, "LevelComplete"), 2);
  gm->LevelFailed();
  EXPECT_EQ(gm->GameState(), GameStates::GameOver);
}

TEST(GameManager, SubscriptionRules) {
  Counter c;
  size_t before = GameManager::OnLevelFailed.count();
  // Removing a handler that was not added does nothing. One added twice is called twice, and each
  // removal takes out a single entry.
  GameManager::OnLevelFailed.Remove(&c, &Counter::OnChange);
  EXPECT_EQ(GameManager::OnLevelFailed.count(), before);
  GameManager::OnLevelFailed.Add(&c, &Counter::OnChange);
  GameManager::OnLevelFailed.Add(&c, &Counter::OnChange);
  GameManager::OnLevelFailed.Invoke();
  EXPECT_EQ(c.changes, 2);
  GameManager::OnLevelFailed.Remove(&c, &Counter::OnChange);
  GameManager::OnLevelFailed.Remove(&c, &Counter::OnChange);
  EXPECT_EQ(GameManager::OnLevelFailed.count(), before);
}

// GameEvent is one handler (an object and operation, or a function); the
// events are lists of them.
static_assert(!std::is_same_v<GameManager::GameEvent, GameManager::GameEventList>);
static_assert(std::is_same_v<decltype(GameManager::OnLevelStarted), GameManager::GameEventList>);

namespace {
int g_freeCalls = 0;
void FreeHandler() { ++g_freeCalls; }
}  // namespace

TEST(GameManager, GameEventHandlersSubscribeAndUnsubscribeAsValues) {
  Counter c;
  g_freeCalls = 0;
  const GameManager::GameEvent member(&c, &Counter::OnStarted);
  const GameManager::GameEvent free = &FreeHandler;
  const size_t before = GameManager::OnLevelStarted.count();
  GameManager::OnLevelStarted.Add(member);
  GameManager::OnLevelStarted.Add(free);
  GameManager::OnLevelStarted.Invoke();
  EXPECT_EQ(c.started, 1);
  EXPECT_EQ(g_freeCalls, 1);
  // Handlers are compared by object and operation, so this removes the one that was added as a
  // value.
  GameManager::OnLevelStarted.Remove(&c, &Counter::OnStarted);  // the same pair, spelt out
  GameManager::OnLevelStarted.Remove(free);
  EXPECT_EQ(GameManager::OnLevelStarted.count(), before);
  member();
  EXPECT_EQ(c.started, 2) << "a handler can be called on its own";
}

TEST(GameManager, TargetFrameRateClamp) {
  // The rate is kept within 60 to 240: 0 becomes 60, 144 stays and 300 becomes 240.
  for (auto [rate, want] : std::vector<std::pair<int, int>>{{0, 60}, {30, 60}, {60, 60}, {61, 61}, {144, 144}, {240, 240}, {300, 240}}) {
    Engine e;
    // Must be set before the manager is made, because the target is worked out during its
    // creation.
    Screen::state().refreshRate = rate;
    MakeManager(e, GameStates::Idle);
    EXPECT_EQ(Time::targetFrameRate(), want) << rate;
  }
  Screen::state().refreshRate = 60;
}

TEST(SceneLoader, SurvivesAndLoadsIndexOneOnce) {
  Engine e;
  PublisherSdk::ResetForTests();
  LogCapture log;
  SceneObject* o = e.CreateObject("loader");
  o->AddComponent<SceneLoader>();
  // Initialization happens as soon as the component is added, and the later tick must not repeat
  // it.
  EXPECT_EQ(PublisherSdk::initializeCount(), 1);
  EXPECT_EQ(o->scene(), e.persistentScene());
  // Build index 1 is not in the (empty) build list: the load is refused with an error.
  e.Tick(0.02f);
  EXPECT_EQ(log.count(LogLevel::Error, "build index 1"), 1);
  EXPECT_EQ(PublisherSdk::initializeCount(), 1);
}
