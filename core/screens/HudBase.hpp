#pragma once
// A HUD panel opened and closed by id; game code may derive to animate it.
#include "core/screens/eScreens.hpp"
#include "engine/scene/Behaviour.hpp"

class HudBase : public eng::Behaviour {
  CG_OBJECT(HudBase)
 public:
  eScreens Screen = eScreens::Shop;

  virtual void OpenScreen();
  virtual void CloseScreen();
};
