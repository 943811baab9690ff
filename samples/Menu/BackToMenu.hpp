#pragma once
// Backspace returns a demo to the samples menu. Escape keeps its meaning
// (quit), so the two never compete.
#include "engine/scene/Behaviour.hpp"

class BackToMenu : public eng::Behaviour {
  CG_OBJECT(BackToMenu)
 public:
  int menuScene = 5;  // build index of the samples menu
  void OnFrame() override;
};
