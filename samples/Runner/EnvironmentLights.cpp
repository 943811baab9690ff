/*
 * Watches the setter's current preset and, when it changes, copies the matching entries of the
 * parallel lists to the sun and the ambient light. applied_ remembers the last preset seen, so the
 * lights are not rewritten on other frames.
 */
#include "samples/Runner/EnvironmentLights.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/runtime/Log.hpp"

CG_DEFINE_TYPE(EnvironmentLights, eng::Behaviour, "EnvironmentLights") {
  b.field("setter", &EnvironmentLights::setter);
  b.field("sun", &EnvironmentLights::sun);
  b.field("presets", &EnvironmentLights::presets);
  b.field("sunIntensities", &EnvironmentLights::sunIntensities);
  b.field("sunColors", &EnvironmentLights::sunColors);
  b.field("ambientColors", &EnvironmentLights::ambientColors);
}

void EnvironmentLights::OnFrame() {
  if (!setter || !setter->environment) return;
  const EnvironmentPreset* now = setter->environment.get();
  if (now == applied_) return;
  // Stored before the search, so a preset missing from the list is looked up only once.
  applied_ = now;
  for (size_t i = 0; i < presets.size(); ++i) {
    if (presets[i].get() != now) continue;
    // Lists may be shorter than presets: with 3 presets and 2 intensities, the third leaves the
    // intensity as it was.
    if (sun && i < sunIntensities.size()) sun->intensity = sunIntensities[i];
    if (sun && i < sunColors.size()) sun->color = sunColors[i];
    if (i < ambientColors.size()) eng::RenderSettings::Get().ambientLight = ambientColors[i];
    eng::Log::Info("Environment: " + (now->assetPath().empty() ? now->name() : now->assetPath()));
    return;
  }
}
