#pragma once
// Per-scene render settings: fog, the sky material, the ambient colour, the
// main light's shadows and the aspect range of a desktop window.
// Stored in the scene file under "renderSettings" (docs/SCENE_FORMAT.md) and
// reached from code through the active scene: `RenderSettings::Get().fog = true`.
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"
#include "engine/render/Material.hpp"

namespace eng {

class Scene;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettings {
  CG_RECORD(RenderSettings)

  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogStartDistance = 0;   // linear fog: none before this distance
  float fogEndDistance = 300;   // linear fog: full from this distance
  float fogDensity = 0.01f;     // exponential modes
  // Drawn behind everything; null: the camera's background colour shows.
  Ref<Material> skybox;
  Color ambientLight{0.21f, 0.23f, 0.26f, 1};
  // The brightest directional light whose `shadows` is not None casts them
  // from the objects within `shadowDistance` of the camera.
  bool shadows = false;
  float shadowStrength = 0.8f;  // 0 no darkening, 1 the light fully blocked
  float shadowDistance = 40;
  // A desktop window keeps the view between these aspects (width / height)
  // with bars; 0 lifts a limit, so the default fills any window shape.
  Vector2 windowAspect{0, 0};

  // How much of a colour at `distance` is left after fog (1: none fogged).
  float FogKeep(float distance) const;

  // The active scene's settings of the current engine (made with the defaults
  // when the scene file had none).
  static RenderSettings& Get();
  static RenderSettings& Of(Scene& scene);
};

}  // namespace eng
