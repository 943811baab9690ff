#pragma once
// Applies an EnvironmentPreset to the scene: distance fog, the horizontal fog
// layer, the sky, a freshly built "Background_Holder", the camera background
// object and the materials of the roads tagged "Ground".
#include <vector>

#include "engine/render/Material.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"
#include "environment/EnvironmentPreset.hpp"

class EnvironmentSetter : public eng::Behaviour {
  CG_OBJECT(EnvironmentSetter)
 public:
  eng::Ref<EnvironmentPreset> environment;

  void SetEnvironment();
  void OnCreate() override;

 private:
  friend struct EnvironmentTestAccess;
  void SetBackground();
  void SetRoadsMat();

  eng::Ref<eng::SceneObject> HorizontalFog;
  eng::Ref<eng::Material> HorizontalFogMat;
  eng::Ref<eng::SceneObject> BackG;
  std::vector<eng::Ref<eng::SceneObject>> roads;
};
