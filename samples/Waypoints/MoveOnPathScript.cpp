/*
 * Walks an object round a list of waypoints. OnFirstFrame finds the path and puts the object on
 * the starting waypoint; OnFrame then steps toward the current waypoint, turns to face it and
 * advances the index. OnFrame reads the PathToFollow set there, and does nothing while isStart is
 * false.
 */
#include "samples/Waypoints/MoveOnPathScript.hpp"

#include "engine/math/Quaternion.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/Transform.hpp"

CG_DEFINE_TYPE(MoveOnPathScript, eng::Behaviour, "MoveOnPathScript") {
  b.field("PathToFollow", &MoveOnPathScript::PathToFollow);
  b.field("CurrentWayPointID", &MoveOnPathScript::CurrentWayPointID);
  b.field("speed", &MoveOnPathScript::speed);
  b.field("reachDistance", &MoveOnPathScript::reachDistance, eng::kSerializeField);
  b.field("rotationSpeed", &MoveOnPathScript::rotationSpeed);
  b.field("isStart", &MoveOnPathScript::isStart);
}

void MoveOnPathScript::OnFirstFrame() {
  Path = eng::Engine::Of(*this)->Find("Path");
  // Replaces any value the registered field already held.
  PathToFollow = Path->GetComponent<EditorPathScript>();
  // A start index outside the list is a scene-data error: at() reports it.
  transform().setPosition(PathToFollow->path_objs.at(static_cast<size_t>(CurrentWayPointID))->position());
  last_position = transform().position();
}

void MoveOnPathScript::OnFrame() {
  if (!isStart) return;
  auto& list = PathToFollow->path_objs;
  eng::Vector3 w = list.at(static_cast<size_t>(CurrentWayPointID))->position();
  eng::Vector3 p = transform().position();
  // MoveTowards does not overshoot, so a long step ends exactly on w.
  transform().setPosition(eng::Vector3::MoveTowards(p, w, speed * eng::Time::deltaTime()));
  eng::Vector3 look = w - transform().position();
  // On arrival the direction is almost zero and gives no heading, so the rotation stays.
  if (look.magnitude() > 1e-6f)
    transform().setRotation(eng::Quaternion::Slerp(transform().rotation(), eng::Quaternion::LookRotation(look),
                                                   eng::Time::deltaTime() * rotationSpeed));
  // The reach test uses the position before this frame's move, so the
  // advance comes one frame after arriving.
  if (eng::Vector3::Distance(w, p) <= reachDistance) ++CurrentWayPointID;
  // Wraps before the next frame's at(): with 3 waypoints, index 3 becomes 0.
  if (CurrentWayPointID >= static_cast<int>(list.size())) CurrentWayPointID = 0;
}
