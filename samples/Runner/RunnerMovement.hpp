#pragma once
// Moves its object with an on-screen joystick, forward along a reference
// transform's forward axis and sideways along its right axis.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"
#include "widgets/Joystick.hpp"

class RunnerMovement : public eng::Behaviour {
  CG_OBJECT(RunnerMovement)
 public:
  eng::Ref<eng::Transform> m_Tpath;
  eng::Ref<Joystick> joystick;
  float joystickXSpeed = 5;
  float joystickYSpeed = 5;
  float joystickMinMagnitude = 0.1f;
  bool canMove = true;
  bool lookAtDirection = true;
  bool canGoBackward = true;

  void OnFrame() override;

 private:
  eng::Vector3 m_v3ForwardDirection, m_v3RightDirection, m_v3NextDirection;
};
