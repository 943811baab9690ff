#pragma once
// A chase camera for the demo scenes: it eases toward `target` + `offset`
// (the offset turned with the target's heading when `turnWithTarget` is set,
// so it stays behind a car) and looks at the target raised by `lookOffset`.
// `sharpness` is how fast it closes the gap (per second; 0 snaps). With
// `limitGoal` the camera's place is held inside the box goalMin..goalMax
// (world), so at a course's end it stays back and keeps the course in view.
// It runs after the gameplay behaviours so that it sees this frame's positions.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

class FollowCamera : public eng::Behaviour {
  CG_OBJECT(FollowCamera)
 public:
  eng::Ref<eng::Transform> target;
  eng::Vector3 offset{0, 5, -7};
  eng::Vector3 lookOffset{0, 1, 0};
  bool turnWithTarget = false;
  float sharpness = 5;
  bool limitGoal = false;
  eng::Vector3 goalMin{0, 0, 0};
  eng::Vector3 goalMax{0, 0, 0};

  // Places the camera at once (the first frame does, so a scene starts framed).
  void Snap();
  void OnFirstFrame() override { Snap(); }
  void OnFrame() override;

 private:
  eng::Vector3 Goal() const;
  void LookAtTarget();
};
