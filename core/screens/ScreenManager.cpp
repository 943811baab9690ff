#include "core/screens/ScreenManager.hpp"

#include "core/game/GameManager.hpp"
#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(ScreenDelay, void, "ScreenDelay") { ReflectLists(b); }
CG_DEFINE_TYPE(ScreenManager, eng::Behaviour, "ScreenManager") {
  Singleton<ScreenManager>::ReflectSingleton(b);
  b.field("m_ScreenDelays", &ScreenManager::m_ScreenDelays);
  b.field("m_Screens", &ScreenManager::m_Screens);
}

void ScreenManager::OnEnabled() {
  if (m_IsDestroyed) return;  // a duplicate, removed at the end of the frame
  GameManager::OnGameStateChange.Add(this, &ScreenManager::UpdateScreenStates);
  UpdateScreenStates();
}

void ScreenManager::OnDisabled() { GameManager::OnGameStateChange.Remove(this, &ScreenManager::UpdateScreenStates); }

void ScreenManager::UpdateScreenStates() {
  GameManager* gm = GameManager::Instance();  // logs when there is none
  if (!gm) return;
  for (const eng::Ref<ScreenBase>& screen : m_Screens) {
    if (gm->GameState() == screen->ScreenState)
      OpenScreen(*screen);
    else
      CloseScreen(*screen);
  }
}

void ScreenManager::OpenScreen(ScreenBase& i_Screen) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  float delay = 0;
  m_ScreenDelays.TryGetValue(gm->GameState(), delay);
  m_OpenRoutine = StartRoutine(OpenScreenRoutine(delay, i_Screen));
}

void ScreenManager::CloseScreen(ScreenBase& i_Screen) { i_Screen.gameObject().SetActive(false); }

// Not cancelled by later state changes: a screen whose wait ends after the
// state moved on is still shown.
eng::Routine ScreenManager::OpenScreenRoutine(float i_Delay, eng::Ref<ScreenBase> i_Screen) {
  co_await eng::WaitRealtime{i_Delay};
  i_Screen->gameObject().SetActive(true);
  m_OpenRoutine = {};
}
