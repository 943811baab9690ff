#pragma once
// Opens and closes HUD panels by id; does not follow the game state.
#include <vector>

#include "core/Singleton.hpp"
#include "core/screens/HudBase.hpp"

class HudManager : public Singleton<HudManager> {
  CG_OBJECT(HudManager)
 public:
  std::vector<eng::Ref<HudBase>> m_Screens;

  void OpenScreen(eScreens i_Screen);
  void CloseScreen(eScreens i_Screen);
};
