#pragma once
// Chooses one of `env` at random on its first frame (when `isActive`) and
// applies it through `envSet`.
#include <vector>

#include "core/Singleton.hpp"
#include "environment/EnvironmentSetter.hpp"

class EnvironmentManager : public SorvelLibrary::Core::MonoSingleton<EnvironmentManager> {
  CG_OBJECT(EnvironmentManager)
 public:
  void OnFirstFrame() override;

 private:
  friend struct EnvironmentTestAccess;
  std::vector<eng::Ref<EnvironmentPreset>> env;
  eng::Ref<EnvironmentSetter> envSet;
  bool isActive = false;
};

// Grid parameters of a background; no code builds the grid.
class BackgroundGenerator : public eng::Behaviour {
  CG_OBJECT(BackgroundGenerator)
 public:
  eng::Ref<eng::SceneObject> element;

 private:
  friend struct EnvironmentTestAccess;
  eng::Ref<eng::Transform> m_BackgroundHolder;
  eng::Vector2 GridSpacing{6, 6};
  eng::Vector3 elementScale{4, 20, 4};
  int RowCount = 100;
  int ColumnCount = 40;
  float YOffset = -30;
  float YVariation = 20;
};
