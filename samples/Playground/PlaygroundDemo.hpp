#pragma once
// Two small drivers for the 3D playground scene: a walker that paces between
// two points on a character controller, and a car driven by the arrow keys
// (or w a s d), or the optional on-screen `pad`, through its wheel colliders.
#include <vector>

#include "engine/math/Vector.hpp"
#include "engine/physics3d/CharacterController.hpp"
#include "engine/physics3d/WheelCollider.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"
#include "samples/Controls/DrivePad.hpp"

namespace colorgame {

class DemoWalker : public eng::Behaviour {
  CG_OBJECT(DemoWalker)
 public:
  eng::Vector3 pointA, pointB;  // world points it walks between (y ignored)
  float speed = 3;
  float pause = 0.5f;  // seconds at each end
  void OnFrame() override;

 private:
  bool toB_ = true;
  float waited_ = 0;
  float fall_ = 0;
};

class DemoDriver : public eng::Behaviour {
  CG_OBJECT(DemoDriver)
 public:
  std::vector<eng::Ref<eng::WheelCollider>> driven;   // get the motor
  std::vector<eng::Ref<eng::WheelCollider>> steered;  // turn with the steering
  std::vector<eng::Ref<eng::WheelCollider>> wheels;   // every wheel, for the visuals
  std::vector<eng::Ref<eng::Transform>> visuals;      // visual i follows wheel i
  float motorTorque = 900;
  float brakeTorque = 4000;
  float maxSteerAngle = 30;
  eng::Ref<DrivePad> pad;
  void OnFrame() override;
};

}  // namespace colorgame
