#pragma once
// Moves its object around the waypoint loop of the object named "Path" at
// `speed`, turning smoothly toward the waypoint it heads for.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"
#include "samples/Waypoints/EditorPathScript.hpp"

class MoveOnPathScript : public eng::Behaviour {
  CG_OBJECT(MoveOnPathScript)
 public:
  eng::Ref<EditorPathScript> PathToFollow;
  int CurrentWayPointID = 0;
  float speed = 0;
  float rotationSpeed = 5;
  bool isStart = false;

  void StartGame() {}
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  float reachDistance = 1;
  eng::Vector3 last_position;
  eng::Vector3 current_position;
  eng::Ref<eng::SceneObject> Path;
};
