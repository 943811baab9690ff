#pragma once
// A UI element that, while pressed, drags `dragTarget` with the pointer.
// Screen units are used as world units, so the target belongs to a
// screen-space canvas (world positions there are screen pixels).
//
//   drag->OnDragUp.Add(this, &Board::Dropped);   // void Board::Dropped()
#include "engine/math/Vector.hpp"
#include "engine/runtime/Event.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

class DragAndDrop : public eng::Behaviour {
  CG_OBJECT(DragAndDrop)
 public:
  eng::Event<> OnDragDown;  // after a press starts the drag
  eng::Event<> OnDragUp;    // after every release, a drag under way or not
  eng::Ref<eng::Transform> dragTarget;

  void OnPointerDown(eng::PointerEventData& eventData) override;
  void OnPointerUp(eng::PointerEventData& eventData) override;
  void OnFrame() override;

  // Starts a drag from code; `_offset` (x, y) replaces the press offset, so
  // the target jumps to pointer - offset on the next frame.
  void OnForcePointerDown(eng::Vector3 _offset);
  void OnForcePointerUp();

  bool isDragging() const { return m_bIsDraging; }
  eng::Vector2 offset() const { return m_v2Offset; }

 private:
  void PointerDownStep();
  void PointerUpStep();

  bool m_bIsDraging = false;
  eng::Vector2 m_v2Offset;
};
