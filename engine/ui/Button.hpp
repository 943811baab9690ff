#pragma once
// A clickable UI element: raises onClick when a press and release both land on it.
#include "engine/runtime/Event.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class Graphic;

// Base of the interactive controls.
class Selectable : public Behaviour {
  CG_OBJECT(Selectable)
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
};

class Button : public Selectable {
  CG_OBJECT(Button)
 public:
  // Listeners added in code: onClick.Add(this, &MyType::Method).
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Same as a click by the player (tests, keyboard).
  void Press();
};

}  // namespace eng
