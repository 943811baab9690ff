#pragma once
// A button that loads a scene of the build list when clicked: the samples
// menu's entries and every demo's Back button.
#include "widgets/UIButton.hpp"

class SceneButton : public UIButton {
  CG_OBJECT(SceneButton)
 public:
  int sceneIndex = 0;  // build index to load
  void OnPointerClick(eng::PointerEventData& eventData) override;
};
