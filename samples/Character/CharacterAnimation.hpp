#pragma once
// Feeds a character model's Animator from how the character moves: "moving"
// (horizontal speed above `moveThreshold`), "grounded" (the CharacterController
// on this object or a parent says so; true without one) and, where the
// Animator declares it, "speed". The speed comes from this object's own motion
// per frame, so a path follower and a character controller feed it alike.
//
// `animator` names the model's Animator; left empty, the first one among the
// children is taken when the behaviour is created.
#include "engine/anim/Animator.hpp"
#include "engine/math/Vector.hpp"
#include "engine/physics3d/CharacterController.hpp"
#include "engine/scene/Behaviour.hpp"

class CharacterAnimation : public eng::Behaviour {
  CG_OBJECT(CharacterAnimation)
 public:
  eng::Ref<eng::Animator> animator;
  float moveThreshold = 0.2f;  // units a second

  // Horizontal speed over the last frame, units a second.
  float speed() const { return speed_; }

  void OnCreate() override;
  void OnEnabled() override;
  void OnFrame() override;

 private:
  eng::Ref<eng::CharacterController> controller_;
  eng::Vector3 last_{0, 0, 0};
  float speed_ = 0;
};
