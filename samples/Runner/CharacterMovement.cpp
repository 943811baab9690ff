/*
 * Steers the object from two input axes, using the directions of pathMinionPlayer as forward and
 * right. OnFrame takes the step first, then measures the result in the minion's space and puts the
 * old position back if it lies outside the limits.
 */
#include "samples/Runner/CharacterMovement.hpp"

#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"

CG_DEFINE_TYPE(CharacterMovement, eng::Behaviour, "CharacterMovement") {
  b.field("pathMinionPlayer", &CharacterMovement::pathMinionPlayer);
  b.field("joysticSensitivityX", &CharacterMovement::joysticSensitivityX);
  b.field("joysticSensitivityZ", &CharacterMovement::joysticSensitivityZ);
  b.field("speedX", &CharacterMovement::speedX);
  b.field("speedZ", &CharacterMovement::speedZ);
  b.field("limitXMin", &CharacterMovement::limitXMin);
  b.field("limitXMax", &CharacterMovement::limitXMax);
}

// World units moved since the start of the last frame that had input, not units per second.
float CharacterMovement::GetSpeedCharacter() const {
  return eng::Vector3::Distance(transform().position(), m_v3LastCharacterPosition);
}

void CharacterMovement::OnFrame() {
  eng::Vector3 in{eng::Input::GetAxis(HorizontalAxis), 0, eng::Input::GetAxis(VerticalAxis)};
  float m = in.magnitude();
  // Only the direction is kept, so a half-pushed axis moves at full sensitivity; the threshold
  // avoids dividing by zero.
  eng::Vector3 n = m > 1e-5f ? in / m : eng::Vector3{};
  if (n.magnitude() < 0.1f) return;
  m_v3LastCharacterPosition = transform().position();
  // A velocity in units per second, multiplied by the frame time below.
  eng::Vector3 step = pathMinionPlayer->forward() * (n.z * joysticSensitivityZ) +
                      pathMinionPlayer->right() * (n.x * joysticSensitivityX);
  transform().setPosition(transform().position() + step * eng::Time::deltaTime());
  m_v3RelativePositionFromMinion = pathMinionPlayer->InverseTransformPoint(transform().position());
  // The whole step is undone, its forward part included: with limits -3 and 3, reaching 3.1
  // cancels the move.
  if (m_v3RelativePositionFromMinion.x > limitXMax || m_v3RelativePositionFromMinion.x < limitXMin)
    transform().setPosition(m_v3LastCharacterPosition);
  // Radians to degrees: a step along +x gives a yaw of 90.
  transform().setRotation(eng::Quaternion::Euler(0, std::atan2(step.x, step.z) * 57.29578f, 0));
}
