/*
 * Tests how ScreenManager follows the game state and how HudManager opens panels by id. A state
 * change goes from GameManager through the static OnGameStateChange event to the screen manager,
 * which closes the other screens at once and starts a routine that opens the matching ones later.
 * The tests advance that routine by ticking the engine in 0.1 s frames and check what is visible
 * in between. The time scale and the event are global, so the fixture restores the first and
 * compares the second against a count taken before its manager exists.
 */
#include <gtest/gtest.h>

#include "core/game/GameManager.hpp"
#include "core/screens/HudManager.hpp"
#include "core/screens/ScreenManager.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Time.hpp"

using namespace eng;

namespace {
constexpr float kFrame = 0.1f;

// Builds the object inactive so that the initial state is set before the component is enabled.
GameManager* MakeGameManager(Engine& e, GameStates init) {
  SceneObject* o = e.CreateObject("gm");
  o->SetActive(false);
  auto* gm = o->AddComponent<GameManager>();
  gm->initGameState = init;
  o->SetActive(true);
  return gm;
}

ScreenBase* MakeScreen(Engine& e, const char* name, GameStates state, bool active = true) {
  auto* s = e.CreateObject(name)->AddComponent<ScreenBase>();
  s->ScreenState = state;
  s->gameObject().SetActive(active);
  return s;
}

bool Shown(const ScreenBase* s) { return s->gameObject().activeSelf(); }

// Screens for Playing and two for GameOver; GameOver opens 1.5 s late.
struct Screens : ::testing::Test {
  Engine e;
  GameManager* gm = MakeGameManager(e, GameStates::Playing);
  ScreenBase* playing = MakeScreen(e, "playing", GameStates::Playing, false);
  ScreenBase* over1 = MakeScreen(e, "over1", GameStates::GameOver);
  ScreenBase* over2 = MakeScreen(e, "over2", GameStates::GameOver);
  ScreenManager* sm = nullptr;
  // Member initializers run before SetUp, so this counts the handlers without the screen manager's
  // own. The tests then expect exactly one more.
  size_t handlersBefore = GameManager::OnGameStateChange.count();

  void SetUp() override {
    SceneObject* o = e.CreateObject("screens");
    o->SetActive(false);
    sm = o->AddComponent<ScreenManager>();
    // Only GameOver gets a delay; Playing has no entry and opens on the next tick.
    sm->m_ScreenDelays.Set(GameStates::GameOver, 1.5f);
    sm->m_Screens = {playing, over1, over2};
    o->SetActive(true);
  }
  // The time scale outlives the engine, so a test that set it to 0 would freeze scaled time for
  // the next one.
  void TearDown() override { Time::setTimeScale(1); }
  void Run(float seconds) {
    // The small margin absorbs rounding in the summed float, which could otherwise add a frame:
    // Run(0.1f) ticks once, because t = 0.1 is no longer below 0.0999.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) e.Tick(kFrame);
  }
};
}  // namespace

TEST_F(Screens, EnableAppliesCurrentStateAtOnce) {
  EXPECT_FALSE(Shown(over1));
  EXPECT_FALSE(Shown(over2));
  EXPECT_FALSE(Shown(playing)) << "even without a delay the screen opens on a later frame";
  // Enabling has already closed both GameOver screens and queued the open routine for Playing,
  // which finishes within this one tick and clears its handle.
  e.Tick(kFrame);
  EXPECT_TRUE(Shown(playing));
  EXPECT_FALSE(sm->openRoutine());
}

TEST_F(Screens, DelayRunsInRealTimeUnderZeroTimeScale) {
  e.Tick(kFrame);
  // With scaled time stopped, only a wait in real time can ever end.
  Time::setTimeScale(0);
  gm->SetGameState(GameStates::GameOver);
  EXPECT_FALSE(Shown(playing)) << "other screens close at once";
  EXPECT_TRUE(sm->openRoutine());
  // 14 frames make 1.4 s, just short of the 1.5 s delay; the single frame after it completes the
  // wait.
  Run(1.4f);
  EXPECT_FALSE(Shown(over1));
  Run(0.1f);
  EXPECT_TRUE(Shown(over1));
  EXPECT_TRUE(Shown(over2));
  EXPECT_FALSE(sm->openRoutine());
}

// Game code may run the open routine itself: it waits in real time, shows
// the screen and clears the remembered handle.
TEST_F(Screens, OpenRoutineCanBeStartedByGameCode) {
  e.Tick(kFrame);
  // Enabling the manager had closed this screen already; closing it again makes the starting point
  // explicit.
  over1->gameObject().SetActive(false);
  Time::setTimeScale(0);
  sm->StartRoutine(sm->OpenScreenRoutine(0.5f, over1));
  Run(0.4f);
  EXPECT_FALSE(Shown(over1));
  Run(0.2f);
  EXPECT_TRUE(Shown(over1));
  EXPECT_FALSE(sm->openRoutine());
}

TEST_F(Screens, PendingOpenSurvivesLaterStateChange) {
  e.Tick(kFrame);
  gm->SetGameState(GameStates::GameOver);
  Run(0.5f);
  // Going back to Playing queues another open but leaves the GameOver wait running. By the end 0.5
  // + 0.1 + 0.9 = 1.5 s have passed since GameOver, so its screens open on top of the Playing one.
  gm->SetGameState(GameStates::Playing);
  EXPECT_FALSE(Shown(over1));
  e.Tick(kFrame);
  EXPECT_TRUE(Shown(playing));
  Run(0.9f);
  EXPECT_TRUE(Shown(over1)) << "the GameOver wait was not cancelled";
  EXPECT_TRUE(Shown(playing));
}

TEST_F(Screens, RepeatedRaiseStartsOneRoutinePerRaise) {
  e.Tick(kFrame);
  // A baseline, so that the check counts just the routines started by the two raises below. Both
  // have ended after one tick.
  size_t live = e.routines().liveCount();
  GameManager::OnGameStateChange.Invoke();
  GameManager::OnGameStateChange.Invoke();
  EXPECT_EQ(e.routines().liveCount(), live + 2);
  e.Tick(kFrame);
  EXPECT_TRUE(Shown(playing));
  EXPECT_EQ(e.routines().liveCount(), live);
}

TEST_F(Screens, DisabledOrDestroyedManagerNoLongerFollows) {
  EXPECT_EQ(GameManager::OnGameStateChange.count(), handlersBefore + 1);
  // Disabling must unsubscribe. The GameOver change after it runs for 2 s, longer than the delay,
  // without opening anything.
  sm->gameObject().SetActive(false);
  EXPECT_EQ(GameManager::OnGameStateChange.count(), handlersBefore);
  gm->SetGameState(GameStates::GameOver);
  Run(2);
  EXPECT_FALSE(Shown(over1));

  sm->gameObject().SetActive(true);
  EXPECT_EQ(GameManager::OnGameStateChange.count(), handlersBefore + 1);
  // Destroying an enabled manager has to unsubscribe too, or the event would keep calling into a
  // dead object.
  e.DestroyImmediate(&sm->gameObject());
  EXPECT_EQ(GameManager::OnGameStateChange.count(), handlersBefore);
  gm->SetGameState(GameStates::Paused);  // must not reach the destroyed manager
}

TEST(ScreenManagerAlone, MissingGameManagerIsLoggedNotFatal) {
  Engine e;
  LogCapture log;
  ScreenBase* s = MakeScreen(e, "s", GameStates::Idle);
  SceneObject* o = e.CreateObject("screens");
  o->SetActive(false);
  auto* sm = o->AddComponent<ScreenManager>();
  sm->m_Screens = {s};
  // No GameManager exists in this engine, so there is no state to apply; enabling logs one error
  // and does not close the screen.
  o->SetActive(true);
  e.Tick(kFrame);
  EXPECT_EQ(log.count(LogLevel::Error, "GameManager is NULL"), 1);
  EXPECT_TRUE(Shown(s)) << "screens are left as they were";
}

namespace {
int g_customOpens = 0;
// Overrides OpenScreen and counts the calls, to show that HudManager calls it virtually and does
// not just activate the object. It still calls the base, which does the activating.
class CountingHud : public HudBase {
  CG_OBJECT(CountingHud)
 public:
  void OpenScreen() override {
    ++g_customOpens;
    HudBase::OpenScreen();
  }
};
CG_DEFINE_TYPE(CountingHud, HudBase, "ScreensTestCountingHud") {}
}  // namespace

TEST(HudManager, OpensAndClosesOnlyPanelsWithTheId) {
  Engine e;
  // Adds the component while the object is active and sets the final visibility last, so closed
  // panels start closed.
  auto make = [&](eScreens id, bool active, bool counting) -> HudBase* {
    SceneObject* o = e.CreateObject("panel");
    HudBase* h = counting ? o->AddComponent<CountingHud>() : o->AddComponent<HudBase>();
    h->Screen = id;
    o->SetActive(active);
    return h;
  };
  // One open and one closed Shop panel: a call for Popup that touched other ids in either
  // direction would flip one of them.
  HudBase* shopOpen = make(eScreens::Shop, true, false);
  HudBase* shopClosed = make(eScreens::Shop, false, false);
  HudBase* popup1 = make(eScreens::Popup, false, false);
  HudBase* popup2 = make(eScreens::Popup, false, true);
  auto* hm = e.CreateObject("hud")->AddComponent<HudManager>();
  hm->m_Screens = {shopOpen, shopClosed, popup1, popup2};

  g_customOpens = 0;
  hm->OpenScreen(eScreens::Popup);
  EXPECT_TRUE(popup1->gameObject().activeSelf());
  EXPECT_TRUE(popup2->gameObject().activeSelf());
  EXPECT_EQ(g_customOpens, 1) << "a derived panel's own OpenScreen runs";
  EXPECT_TRUE(shopOpen->gameObject().activeSelf());
  EXPECT_FALSE(shopClosed->gameObject().activeSelf());

  hm->CloseScreen(eScreens::Popup);
  EXPECT_FALSE(popup1->gameObject().activeSelf());
  EXPECT_FALSE(popup2->gameObject().activeSelf());
  EXPECT_TRUE(shopOpen->gameObject().activeSelf());
}
