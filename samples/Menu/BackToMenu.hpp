#pragma once
// Backspace returns a demo to the samples menu. Escape keeps its meaning
// (quit), so the two never compete. With onlyFromMenu, a scene that also
// plays on its own (the coloring game) offers the way back, Backspace and
// its `button`, only when a menu entry opened it (MenuTrail).
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"

class BackToMenu : public eng::Behaviour {
  CG_OBJECT(BackToMenu)
 public:
  int menuScene = 5;  // build index of the samples menu
  bool onlyFromMenu = false;
  eng::Ref<eng::SceneObject> button;  // shown only when the way back is offered (with onlyFromMenu)

  bool offered() const { return offered_; }
  void OnCreate() override;
  void OnFrame() override;

 private:
  bool offered_ = true;
};
