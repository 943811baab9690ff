/*
 * Pointer events and the OnForce calls go through the same two steps, which set the drag flag and
 * offset that OnFrame reads to place dragTarget.
 */
#include "samples/Pointers/DragAndDrop.hpp"

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(DragAndDrop, eng::Behaviour, "DragAndDrop") {
  b.field("dragTarget", &DragAndDrop::dragTarget);
}

void DragAndDrop::OnPointerDown(eng::PointerEventData&) { PointerDownStep(); }
void DragAndDrop::OnPointerUp(eng::PointerEventData&) { PointerUpStep(); }

void DragAndDrop::OnForcePointerDown(eng::Vector3 _offset) {
  PointerDownStep();
  // Must follow the step, which stores the measured offset; OnDragDown listeners have already run
  // by now.
  m_v2Offset = {_offset.x, _offset.y};
}

void DragAndDrop::OnForcePointerUp() { PointerUpStep(); }

void DragAndDrop::PointerDownStep() {
  m_bIsDraging = true;
  const eng::Vector3 pointer = eng::Input::mousePosition();
  const eng::Vector3 target = dragTarget->position();
  // Keeps the grab point: pointer x 300 and target x 280 store 20, so the target does not jump.
  m_v2Offset = {pointer.x - target.x, pointer.y - target.y};
  OnDragDown.Invoke();
}

void DragAndDrop::PointerUpStep() {
  m_bIsDraging = false;
  OnDragUp.Invoke();
}

void DragAndDrop::OnFrame() {
  if (!m_bIsDraging) return;
  const eng::Vector3 pointer = eng::Input::mousePosition();
  dragTarget->setPosition({pointer.x - m_v2Offset.x, pointer.y - m_v2Offset.y, 0});
}
