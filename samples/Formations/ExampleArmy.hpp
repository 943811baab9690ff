#pragma once
// Keeps one unit per point of a formation: every frame it spawns units for new
// points (from _unitTemplate, at its own position + the point, unrotated,
// under "Unit Parent"), destroys the surplus newest first, and walks each unit
// toward its point at _unitSpeed. Units fill the points in order.
#include <vector>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "samples/Formations/FormationBase.hpp"

class ExampleArmy : public eng::Behaviour {
  CG_OBJECT(ExampleArmy)
 public:
  eng::Ref<eng::SceneObject> _unitTemplate;
  float _unitSpeed = 2;
  std::vector<eng::Ref<eng::SceneObject>> _spawnedUnits;
  std::vector<eng::Vector3> _points;
  eng::Ref<eng::Transform> _parent;  // "Unit Parent", made on creation

  // The set formation, else the first FormationBase on this object (then kept).
  FormationBase* Formation();
  void setFormation(FormationBase* f) { _formation = f; }

  void OnCreate() override;
  void OnFrame() override;

 private:
  void SetUpUnits();
  eng::Ref<FormationBase> _formation;
};
