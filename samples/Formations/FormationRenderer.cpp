/*
 * Draws a formation by walking its lazy sequence afresh on each guide step, so edits to its fields
 * show at once.
 */
#include "samples/Formations/FormationRenderer.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/DebugDraw.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"

CG_DEFINE_TYPE(FormationRenderer, eng::Behaviour, "FormationRenderer") {
  b.field("_unitGizmoSize", &FormationRenderer::_unitGizmoSize, eng::kSerializeField);
  b.field("_gizmoColor", &FormationRenderer::_gizmoColor, eng::kSerializeField);
}

FormationBase* FormationRenderer::Formation() {
  // The lookup repeats until one is found; setting a null formation brings it back.
  if (!_formation) _formation = GetComponent<FormationBase>();
  return _formation.get();
}

void FormationRenderer::OnDrawGuides() {
  // The guide step runs only in preview, so "the game is running" needs no test here.
  FormationBase* formation = Formation();
  if (!formation) return;
  // Raised by half the height, so a box 1 high is centred at 0.5 and its base rests on the plane.
  const eng::Vector3 lift = transform().position() + eng::Vector3{0, _unitGizmoSize.y * 0.5f, 0};
  for (const eng::Vector3& p : formation->EvaluatePoints()) eng::DebugDraw::Box(lift + p, _unitGizmoSize, _gizmoColor);
}
