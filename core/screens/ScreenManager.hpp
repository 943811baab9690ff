#pragma once
// Shows the screens of the current game state and hides all others.
// Opening waits a per-state delay in real time, so screens still appear while
// the game is paused by a zero time scale.
#include <vector>

#include "core/SerializedDictionary.hpp"
#include "core/Singleton.hpp"
#include "core/game/GameStates.hpp"
#include "core/screens/ScreenBase.hpp"
#include "engine/runtime/Routine.hpp"

// Seconds of real time to wait before the screens of a state open.
class ScreenDelay : public SerializedDictionary<GameStates, float> {
  CG_RECORD(ScreenDelay)
};

class ScreenManager : public Singleton<ScreenManager> {
  CG_OBJECT(ScreenManager)
 public:
  ScreenDelay m_ScreenDelays;
  std::vector<eng::Ref<ScreenBase>> m_Screens;

  void OnEnabled() override;
  void OnDisabled() override;

  void UpdateScreenStates();
  void OpenScreen(ScreenBase& i_Screen);
  void CloseScreen(ScreenBase& i_Screen);

  // Waits i_Delay seconds of real time (at least one frame), then activates
  // the screen and clears the remembered handle.
  eng::Routine OpenScreenRoutine(float i_Delay, eng::Ref<ScreenBase> i_Screen);

  // The most recently started open routine; cleared when any open routine ends.
  eng::RoutineHandle openRoutine() const { return m_OpenRoutine; }

 private:
  eng::RoutineHandle m_OpenRoutine;
};
