#pragma once
// Rides a Bezier path: stays at the path point closest to `target` and takes
// the path's pitch and yaw there (roll 0). Also tells whether a point lies
// off the road, by its local x in the minion's space.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"
#include "helpers/Tools/Path/BezierPath.hpp"

class Minion : public eng::Behaviour {
  CG_OBJECT(Minion)
 public:
  eng::Ref<SorvelLibrary::Tools::Paths::BezierPath> pathCreator;
  eng::Ref<eng::Transform> target;

  bool ItsOutOfTheRoad(eng::Transform& _target);
  bool ItsOutOfTheRoad(eng::Vector3 _position);
  void OnFrame() override;

 private:
  eng::Vector3 m_v3RelativePositionFromMinion;
  float m_fWidthRoad = 9;
};
