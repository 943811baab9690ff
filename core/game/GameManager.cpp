/*
 * Holds the current game state and announces changes through static events. The level methods set
 * the state first, so handlers of the level event already read the new one.
 */
#include "core/game/GameManager.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/runtime/Time.hpp"

CG_DEFINE_TYPE(GameManager, eng::Behaviour, "GameManager") {
  b.field("initGameState", &GameManager::initGameState);
  b.order(-50);
}
CG_DEFINE_TYPE(DebugManager, eng::Behaviour, "DebugManager") {}
CG_DEFINE_TYPE(UIManager, eng::Behaviour, "UIManager") { b.order(-45); }

int GameManager::TargetFrameRateFor(int rate) {
  // For example 30 gives 60, 144 stays 144 and 360 gives 240.
  if (rate > 240) rate = 240;
  if (rate <= 60) rate = 60;
  return rate;
}

void GameManager::Init() {
  eng::Time::setTargetFrameRate(TargetFrameRateFor(eng::Screen::refreshRate()));
  SetGameState(initGameState);
  // SetGameState stays silent when initGameState equals the default Idle, so this call makes sure
  // listeners hear the starting state.
  OnGameStateChange.Invoke();
}

void GameManager::SetGameState(GameStates value) {
  if (value == m_GameState) return;
  m_GameState = value;
  OnGameStateChange.Invoke();
}

void GameManager::StartLevel() {
  SetGameState(GameStates::Playing);
  OnLevelStarted.Invoke();
}

void GameManager::LevelCompleted() {
  SetGameState(GameStates::GameComplete);
  eng::Log::Info("LevelComplete");
  OnLevelComplete.Invoke();
}

void GameManager::LevelFailed() {
  SetGameState(GameStates::GameOver);
  OnLevelFailed.Invoke();
}
