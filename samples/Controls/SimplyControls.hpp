#pragma once
// A walking character: the "Horizontal" / "Vertical" axes move it on the
// ground plane through a character controller (added on creation), it turns
// to face where it walks, falls with gravity and jumps on "Jump" when on the
// ground. The jump speed is sqrt(jumpHeight x -3 x gravity), so it rises a
// little higher than jumpHeight.
//
// Optional on-screen controls: `joystick` adds its direction to the axes and
// a press on `jumpButton` counts as "Jump" going down that frame.
#include "engine/math/Vector.hpp"
#include "engine/physics3d/CharacterController.hpp"
#include "engine/scene/Behaviour.hpp"
#include "widgets/Joystick.hpp"
#include "widgets/UIButton.hpp"

class SimplyControls : public eng::Behaviour {
  CG_OBJECT(SimplyControls)
 public:
  eng::Ref<Joystick> joystick;
  eng::Ref<UIButton> jumpButton;

  eng::CharacterController* characterController() const { return controller.get(); }
  eng::Vector3 velocity() const { return playerVelocity; }
  bool grounded() const { return groundedPlayer; }

  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  void OnJumpButton(UIButton*);

  eng::Ref<eng::CharacterController> controller;
  eng::Vector3 playerVelocity{0, 0, 0};
  bool groundedPlayer = false;
  float playerSpeed = 2;
  float jumpHeight = 1;
  float gravityValue = -9.81f;
  bool m_bJumpPressed = false;
  eng::Ref<UIButton> m_subscribed;  // the button whose press we listen to
};
