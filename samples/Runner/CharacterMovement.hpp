#pragma once
// Moves its object with the "Horizontal" / "Vertical" input axes relative to
// a minion transform, keeping its local x in that transform's space inside
// [limitXMin, limitXMax] (a step that leaves it is undone, the turn is kept).
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

class CharacterMovement : public eng::Behaviour {
  CG_OBJECT(CharacterMovement)
 public:
  static constexpr const char* HorizontalAxis = "Horizontal";
  static constexpr const char* VerticalAxis = "Vertical";

  eng::Ref<eng::Transform> pathMinionPlayer;
  float joysticSensitivityX = 5;
  float joysticSensitivityZ = 5;
  float speedX = 1, speedZ = 1;  // designer fields no step reads
  float limitXMin = 0, limitXMax = 0;

  float GetSpeedCharacter() const;
  void OnFrame() override;

 private:
  eng::Vector3 m_v3RelativePositionFromMinion;
  eng::Vector3 m_v3LastCharacterPosition;
};
