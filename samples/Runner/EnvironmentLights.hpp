#pragma once
// Presets change fog, sky and roads but not the lights: this gives each
// preset its sun and ambient colour, applied whenever the setter's preset
// changes (also when the manager picks one at random).
#include <vector>

#include "engine/math/Color.hpp"
#include "engine/render/Light.hpp"
#include "engine/scene/Behaviour.hpp"
#include "environment/EnvironmentSetter.hpp"

class EnvironmentLights : public eng::Behaviour {
  CG_OBJECT(EnvironmentLights)
 public:
  eng::Ref<EnvironmentSetter> setter;
  eng::Ref<eng::Light> sun;
  // Entry i goes with presets[i]; a preset not listed changes nothing.
  std::vector<eng::Ref<EnvironmentPreset>> presets;
  std::vector<float> sunIntensities;
  std::vector<eng::Color> sunColors;
  std::vector<eng::Color> ambientColors;

  void OnFrame() override;

 private:
  const EnvironmentPreset* applied_ = nullptr;
};
