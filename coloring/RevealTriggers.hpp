#pragma once
// Reveal triggers: a tappable spot whose mask circle (child 0) grows from
// nothing so the colour layer shows, while its circle effect (child 1) fades in.
#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"

class ColoringScript : public eng::Behaviour {
  CG_OBJECT(ColoringScript)
 public:
  float scaleSize = 1;  // final uniform local scale of the mask circle
  float duration = 1;   // seconds of the growth and of the circle effect's fade
  eng::Ref<eng::SceneObject> map;
  int index = 0;
  eng::Ref<eng::SceneObject> hintUI;
  eng::Ref<eng::SceneObject> Effect;        // may be empty: child 0 off, child 1 on at reveal
  eng::Ref<eng::SceneObject> circleEffect;  // replaced by child 1 on the first frame

  // Reveals this trigger. Returns at once; the growth and fade run as tweens.
  void DoTheColoring();

  void OnFirstFrame() override;
  void OnTapped() override;

 private:
  void ChangeFadeAmount(float value);
  // Nothing starts this routine; kept with its steps for scene data that may.
  eng::Routine ShowUI();
};

// Tappable: switches child 0 off and child 1 on.
class EffectScript : public eng::Behaviour {
  CG_OBJECT(EffectScript)
 public:
  void OnTapped() override;
};
