/*
 * Runs two per-frame behaviours that share no state. DemoWalker heads for one of two points, waits
 * there, then swaps ends, carrying its fall speed from frame to frame. DemoDriver keeps no input
 * between frames: it turns keys and pad into throttle, steer and brake, hands them to the wheel
 * colliders, then copies the wheel poses to the visuals.
 */
#include "samples/Playground/PlaygroundDemo.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/physics3d/PhysicsWorld.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

namespace colorgame {

CG_DEFINE_TYPE(DemoWalker, eng::Behaviour, "DemoWalker") {
  b.field("pointA", &DemoWalker::pointA);
  b.field("pointB", &DemoWalker::pointB);
  b.field("speed", &DemoWalker::speed);
  b.field("pause", &DemoWalker::pause);
}

CG_DEFINE_TYPE(DemoDriver, eng::Behaviour, "DemoDriver") {
  b.field("driven", &DemoDriver::driven);
  b.field("steered", &DemoDriver::steered);
  b.field("wheels", &DemoDriver::wheels);
  b.field("visuals", &DemoDriver::visuals);
  b.field("motorTorque", &DemoDriver::motorTorque);
  b.field("brakeTorque", &DemoDriver::brakeTorque);
  b.field("maxSteerAngle", &DemoDriver::maxSteerAngle);
  b.field("pad", &DemoDriver::pad);
}

void DemoWalker::OnFrame() {
  auto* cc = GetComponent<eng::CharacterController>();
  if (!cc) return;
  const float dt = eng::Time::deltaTime();
  eng::Vector3 here = transform().position();
  eng::Vector3 target = toB_ ? pointB : pointA;
  eng::Vector3 flat{target.x - here.x, 0, target.z - here.z};
  eng::Vector3 move;
  // At speed 3 and 60 frames a second a step is 0.05, shorter than this 0.1 radius, so the walker
  // does not step over its target.
  if (flat.magnitude() < 0.1f) {
    waited_ += dt;
    if (waited_ >= pause) toB_ = !toB_, waited_ = 0;
  } else {
    eng::Vector3 dir = flat.normalized();
    move = dir * speed;
    transform().setRotation(eng::Quaternion::LookRotation(dir));
  }
  // On the ground a steady -1 keeps pressing the controller down; in the air the speed builds up,
  // so with gravity y at -10 and dt 0.02 it goes -1, -1.2, -1.4.
  fall_ = cc->isGrounded() ? -1.0f : fall_ + eng::Physics::gravity().y * dt;
  cc->Move((move + eng::Vector3{0, fall_, 0}) * dt);
}

void DemoDriver::OnFrame() {
  using eng::Input;
  // Opposite keys held together cancel to 0.
  float throttle = (Input::GetKey("up") || Input::GetKey("w") ? 1.0f : 0.0f) -
                   (Input::GetKey("down") || Input::GetKey("s") ? 1.0f : 0.0f);
  float steer = (Input::GetKey("right") || Input::GetKey("d") ? 1.0f : 0.0f) -
                (Input::GetKey("left") || Input::GetKey("a") ? 1.0f : 0.0f);
  bool brake = Input::GetKey("space");
  if (DrivePad* p = pad.get()) {
    throttle = DrivePad::Mix(throttle, p->throttle());
    steer = DrivePad::Mix(steer, p->steer());
    brake = brake || p->brake();
  }
  for (auto& w : driven) {
    // Braking cuts the motor, so the two torques do not work against each other.
    w->motorTorque = brake ? 0 : throttle * motorTorque;
  }
  for (auto& w : wheels) w->brakeTorque = brake ? brakeTorque : 0;
  for (auto& w : steered) w->steerAngle = steer * maxSteerAngle;
  // The lists may differ in length; the surplus of the longer one is skipped.
  const size_t n = std::min(wheels.size(), visuals.size());
  for (size_t i = 0; i < n; ++i) {
    eng::Vector3 p;
    eng::Quaternion q;
    wheels[i]->GetWorldPose(p, q);
    visuals[i]->setPosition(p);
    visuals[i]->setRotation(q);
  }
}

}  // namespace colorgame
