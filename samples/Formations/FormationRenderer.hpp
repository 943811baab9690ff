#pragma once
// The formation's guide: one solid box per point, standing on the formation
// plane. Drawn only in preview mode (the guide step), never while the game runs.
#include "engine/math/Color.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "samples/Formations/FormationBase.hpp"

class FormationRenderer : public eng::Behaviour {
  CG_OBJECT(FormationRenderer)
 public:
  eng::Vector3 _unitGizmoSize{1, 1, 1};
  eng::Color _gizmoColor{1, 1, 1, 1};

  FormationBase* Formation();
  void setFormation(FormationBase* f) { _formation = f; }

  void OnDrawGuides() override;

 private:
  eng::Ref<FormationBase> _formation;
};
