/*
 * Each frame makes two controller moves, the walk first and then the vertical velocity. The ground
 * state is read before both, so the landing reset and the jump test share one reading. A button
 * press arrives as an event and waits in a flag until the next frame step consumes it.
 */
#include "samples/Controls/SimplyControls.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(SimplyControls, eng::Behaviour, "SimplyControls") {
  b.field("joystick", &SimplyControls::joystick);
  b.field("jumpButton", &SimplyControls::jumpButton);
}

void SimplyControls::OnCreate() {
  // A scene may already carry a tuned controller; a second one would collide with it.
  auto* own = gameObject().GetComponent<eng::CharacterController>();
  controller = own ? own : gameObject().AddComponent<eng::CharacterController>();
}

void SimplyControls::OnEnabled() {
  if (jumpButton) {
    // Remembered separately so that disabling unsubscribes from this same button even if
    // jumpButton is reassigned meanwhile.
    m_subscribed = jumpButton;
    m_subscribed->OnMouseDown.Add(this, &SimplyControls::OnJumpButton);
  }
}

void SimplyControls::OnDisabled() {
  // The button may already be gone when the scene ends.
  if (m_subscribed) m_subscribed->OnMouseDown.Remove(this, &SimplyControls::OnJumpButton);
  m_subscribed = nullptr;
  // A press still waiting must not fire a jump when the behaviour is enabled again.
  m_bJumpPressed = false;
}

void SimplyControls::OnJumpButton(UIButton*) { m_bJumpPressed = true; }

void SimplyControls::OnFrame() {
  const float dt = eng::Time::deltaTime();
  groundedPlayer = controller->isGrounded();
  // Otherwise gravity would keep adding up while standing and eat into the next jump.
  if (groundedPlayer && playerVelocity.y < 0) playerVelocity.y = 0;

  eng::Vector3 move{eng::Input::GetAxis("Horizontal"), 0, eng::Input::GetAxis("Vertical")};
  if (joystick) {
    eng::Vector2 d = joystick->Direction();
    // Key and stick together cannot exceed full speed on an axis: 1 + 0.5 stays 1.
    move.x = std::clamp(move.x + d.x, -1.0f, 1.0f);
    move.z = std::clamp(move.z + d.y, -1.0f, 1.0f);
  }
  controller->Move(move * dt * playerSpeed);
  if (move.sqrMagnitude() >= 1e-10f) transform().setRotation(eng::Quaternion::LookRotation(move));

  const bool jump = eng::Input::GetButtonDown("Jump") || m_bJumpPressed;
  // Cleared even in the air, so an early press is not saved for the landing.
  m_bJumpPressed = false;
  // Gravity must be negative for a real root: height 1 and -9.81 give sqrt(29.43), about 5.42.
  if (jump && groundedPlayer) playerVelocity.y += std::sqrt(jumpHeight * -3.0f * gravityValue);

  playerVelocity.y += gravityValue * dt;
  controller->Move(playerVelocity * dt);
}
