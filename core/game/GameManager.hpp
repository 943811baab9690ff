#pragma once
// The game-state manager and its five static level events.
#include "core/Singleton.hpp"
#include "core/game/GameStates.hpp"
#include "engine/runtime/Event.hpp"

class GameManager : public SorvelLibrary::Core::MonoSingleton<GameManager> {
  CG_OBJECT(GameManager)
 public:
  using GameEvent = eng::Event<>;

  // Each list starts with one do-nothing handler and is never reset.
  inline static GameEvent OnGameStateChange = GameEvent::WithDoNothing();
  inline static GameEvent OnLevelLoaded = GameEvent::WithDoNothing();
  inline static GameEvent OnLevelComplete = GameEvent::WithDoNothing();
  inline static GameEvent OnLevelFailed = GameEvent::WithDoNothing();
  inline static GameEvent OnLevelStarted = GameEvent::WithDoNothing();

  GameStates initGameState = GameStates::Idle;

  GameStates GameState() const { return m_GameState; }
  void SetGameState(GameStates value);

  void StartLevel();
  void LevelCompleted();
  void LevelFailed();
  void LoadLevel() {}

  // Refresh rate (whole hertz) to target frame rate: clamped to 60..240.
  static int TargetFrameRateFor(int refreshRate);

 protected:
  void Init() override;

 private:
  GameStates m_GameState = GameStates::Idle;
};

class DebugManager : public SorvelLibrary::Core::MonoSingleton<DebugManager> {
  CG_OBJECT(DebugManager)
 public:
  void OnFirstFrame() override {}
  void OnFrame() override {}
};

class UIManager : public SorvelLibrary::Core::MonoSingleton<UIManager> {
  CG_OBJECT(UIManager)
 public:
  void OnFirstFrame() override {}
  void OnFrame() override {}

 protected:
  void Init() override {}
};
