/*
 * Passes a click from the event system on through Press, which raises onClick only while the
 * button is interactable, active and enabled.
 */
#include "engine/ui/Button.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

CG_DEFINE_TYPE(Selectable, Behaviour, "Selectable") {
  b.field("interactable", &Selectable::interactable);
  b.field("targetGraphic", &Selectable::targetGraphic);
}

CG_DEFINE_TYPE(Button, Selectable, "Button") {}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace eng
