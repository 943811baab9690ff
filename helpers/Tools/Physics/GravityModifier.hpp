#pragma once
// Gives the body a constant force along its own up axis on its first frame:
// gravityFactor newtons, or (isFloating) exactly what cancels the scene's
// gravity for a body of mass 1. Needs a ConstantForce on the same object.
#include "engine/scene/Behaviour.hpp"

namespace SorvelLibrary::Tools::Physics {

class GravityModifier : public eng::Behaviour {
  CG_OBJECT(GravityModifier)
 public:
  // "Allows an object to float in the air"
  bool isFloating = false;
  // "Value that changes the gravity on the Y axis"
  float gravityFactor = 0;

  void OnFirstFrame() override;
};

}  // namespace SorvelLibrary::Tools::Physics
