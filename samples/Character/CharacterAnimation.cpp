/*
 * Measures horizontal speed from the change in position between frames and passes it to the
 * Animator. OnCreate finds the Animator and the controller, OnEnabled sets the starting position,
 * and OnFrame measures from there.
 */
#include "samples/Character/CharacterAnimation.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(CharacterAnimation, eng::Behaviour, "CharacterAnimation") {
  b.field("animator", &CharacterAnimation::animator).tooltip("The model's Animator; empty: the first among the children");
  b.field("moveThreshold", &CharacterAnimation::moveThreshold).range(0, 5)
      .tooltip("Horizontal speed (units a second) above which the character counts as moving");
}

void CharacterAnimation::OnCreate() {
  if (!animator) animator = gameObject().GetComponentInChildren<eng::Animator>(true);
  // The runner's visual follows its mover; the controls' character carries its controller itself.
  for (eng::Transform* t = &transform(); t && !controller_; t = t->parent())
    controller_ = t->gameObject().GetComponent<eng::CharacterController>();
}

// Starts afresh, so a move made while disabled is not taken for speed.
void CharacterAnimation::OnEnabled() {
  last_ = transform().position();
  speed_ = 0;
}

void CharacterAnimation::OnFrame() {
  const eng::Vector3 now = transform().position();
  const float dt = eng::Time::deltaTime();
  // A paused frame moves nothing and says nothing about the speed.
  if (dt > 0) speed_ = eng::Vector3(now.x - last_.x, 0, now.z - last_.z).magnitude() / dt;
  // Updated even in a paused frame or without an Animator, so speed() stays current. Moving 0.3 in
  // x and 0.4 in z over 0.1 seconds reads as 5.
  last_ = now;
  if (!animator) return;
  animator->SetBool("moving", speed_ > moveThreshold);
  animator->SetBool("grounded", !controller_ || controller_->isGrounded());
  if (animator->HasParameter("speed")) animator->SetFloat("speed", speed_);
}
