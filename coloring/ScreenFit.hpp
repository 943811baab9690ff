#pragma once
// The coloring scene on any screen shape: the cloud curtain grows to cover
// views wider or taller than it was laid out for, and the HUD is scaled by
// the screen's shorter side so a landscape screen keeps slim bars.
#include "engine/scene/Behaviour.hpp"

// On the curtain (a child of the camera): scales itself, never below 1, so it
// covers the camera's view as it covers a cover x cover view at scale 1.
class CurtainFit : public eng::Behaviour {
  CG_OBJECT(CurtainFit)
 public:
  float coverHalfWidth = 15.1875f;  // half the view covered at scale 1 (9:16 at size 27)
  float coverHalfHeight = 27;
  void OnFrame() override;
};

// On a canvas with a CanvasScaler: matches the width on a portrait screen and
// the height on a landscape one (by default), so a bar keeps its share of the
// shorter side.
class HudFit : public eng::Behaviour {
  CG_OBJECT(HudFit)
 public:
  float portraitMatch = 0;
  float landscapeMatch = 1;
  void OnCreate() override { Fit(); }
  void OnFrame() override { Fit(); }

 private:
  void Fit();
};
