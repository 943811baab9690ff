#pragma once
// A light for the forward pass: directional, point or spot. Data only; the
// renderer picks up to eight per object (nearest and strongest) each frame.
#include "engine/reflect/EnumNames.hpp"
#include "engine/math/Color.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };
// Hard: one filtered lookup of the shadow map; Soft: a wider filter (PCF).
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Behaviour {
  CG_OBJECT(Light)
 public:
  // Stored as "lightType": "type" names the component in scene files.
  LightType lightType = LightType::Point;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  // Point and spot lights reach this far (world units); ignored for directional.
  float range = 10;
  // Full cone angle of a spot light, degrees.
  float spotAngle = 30;
  // Directional lights only, and only while the scene's render settings turn shadows on.
  LightShadows shadows = LightShadows::Soft;

  // Enabled lights are listed in the RenderRegistry for the forward pass.
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::LightType, {"Directional", eng::LightType::Directional}, {"Point", eng::LightType::Point}, {"Spot", eng::LightType::Spot});
CG_ENUM_NAMES(eng::LightShadows, {"None", eng::LightShadows::None}, {"Hard", eng::LightShadows::Hard}, {"Soft", eng::LightShadows::Soft});
