#pragma once
// Lives in the start-up scene: keeps itself across loads, sets up the
// publisher SDK once, and hands over to the scene with build index 1.
#include "engine/scene/Behaviour.hpp"

class SceneLoader : public eng::Behaviour {
  CG_OBJECT(SceneLoader)
 public:
  void OnCreate() override;
  void OnFirstFrame() override;
};
