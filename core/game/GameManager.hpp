#pragma once
// The game-state manager and its five static level events.
#include "core/Singleton.hpp"
#include "core/game/GameStates.hpp"
#include "engine/runtime/Event.hpp"

class GameManager : public SorvelLibrary::Core::MonoSingleton<GameManager> {
  CG_OBJECT(GameManager)
 public:
  // A level-event handler: no arguments, nothing returned; an object and one
  // of its operations, or a free function.
  using GameEvent = eng::Event<>::Handler;
  // The ordered handler list of one level event.
  using GameEventList = eng::Event<>;

  // Each list starts with one do-nothing handler and is never reset.
  inline static GameEventList OnGameStateChange = GameEventList::WithDoNothing();
  inline static GameEventList OnLevelLoaded = GameEventList::WithDoNothing();
  inline static GameEventList OnLevelComplete = GameEventList::WithDoNothing();
  inline static GameEventList OnLevelFailed = GameEventList::WithDoNothing();
  inline static GameEventList OnLevelStarted = GameEventList::WithDoNothing();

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
