/*
 * Turns the joystick's tilt into a velocity along m_Tpath's axes, moves the object by it, then
 * optionally turns the object to the stick's angle. A weak tilt or canMove being false ends the
 * frame early, leaving position and rotation as they were.
 */
#include "samples/Runner/RunnerMovement.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"

CG_DEFINE_TYPE(RunnerMovement, eng::Behaviour, "RunnerMovement") {
  b.header("Path").field("m_Tpath", &RunnerMovement::m_Tpath, eng::kSerializeField)
      .tooltip("The transform whose forward and right axes the runner moves along");
  b.header("Joystick").field("joystick", &RunnerMovement::joystick);
  b.field("joystickXSpeed", &RunnerMovement::joystickXSpeed).range(0, 20).tooltip("Sideways speed at full tilt");
  b.field("joystickYSpeed", &RunnerMovement::joystickYSpeed).range(0, 20).tooltip("Forward speed at full tilt");
  b.field("joystickMinMagnitude", &RunnerMovement::joystickMinMagnitude).range(0, 1)
      .tooltip("Tilts below this do not move the runner");
  b.header("Status Player").field("canMove", &RunnerMovement::canMove);
  b.field("lookAtDirection", &RunnerMovement::lookAtDirection);
  b.field("canGoBackward", &RunnerMovement::canGoBackward);
}

void RunnerMovement::OnFrame() {
  eng::Vector2 d = joystick->Direction();
  float f = d.y;
  // Turning toward the stick needs the backward input to face backward.
  if (!canGoBackward && !lookAtDirection) f = std::clamp(f, 0.0f, 1.0f);
  // The raw tilt is tested, not the clamped f, so a straight backward pull still passes with f at
  // 0.
  if (d.magnitude() <= joystickMinMagnitude || !canMove) return;
  m_v3RightDirection = m_Tpath->right() * (d.x * joystickXSpeed);
  m_v3ForwardDirection = m_Tpath->forward() * (f * joystickYSpeed);
  m_v3NextDirection = m_v3RightDirection + m_v3ForwardDirection;
  eng::Vector3 p = transform().position();
  // The frame time as the Lerp fraction gives p + velocity * dt: 5 units a second over 0.02 s
  // moves 0.1.
  transform().setPosition(eng::Vector3::Lerp(p, p + m_v3NextDirection, eng::Time::deltaTime()));
  if (lookAtDirection) {
    eng::Vector2 look = joystick->Direction();
    // x goes first so that stick up is yaw 0 and full right, atan2(1, 0), is 90 degrees; the
    // factor converts radians.
    transform().setRotation(eng::Quaternion::Euler(0, std::atan2(look.x, look.y) * 57.29578f, 0));
  }
}
