#include "samples/Controls/DrivePad.hpp"

#include <algorithm>

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"

CG_DEFINE_TYPE(DrivePad, eng::Behaviour, "DrivePad") {
  b.field("stick", &DrivePad::stick);
  b.field("throttleButton", &DrivePad::throttleButton);
  b.field("reverseButton", &DrivePad::reverseButton);
  b.field("brakeButton", &DrivePad::brakeButton);
}

namespace {
// A pedal is held by any finger over it, also one slid onto it from the next pedal (a UI press
// needs the finger to come down on the button), so it reads the fingers itself.
bool Held(const eng::Ref<UIButton>& button) {
  UIButton* b = button.get();
  if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
  auto* rect = b->gameObject().GetComponent<eng::RectTransform>();
  if (!rect) return false;
  for (int i = 0; i < eng::Input::touchCount(); ++i) {
    const eng::Touch t = eng::Input::GetTouch(i);
    if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) continue;
    if (rect->ContainsScreenPoint(t.position)) return true;
  }
  return false;
}
}  // namespace

float DrivePad::steer() const {
  Joystick* s = stick.get();
  return s && s->isActiveAndEnabled() ? s->Horizontal() : 0.0f;
}

float DrivePad::throttle() const { return (Held(throttleButton) ? 1.0f : 0.0f) - (Held(reverseButton) ? 1.0f : 0.0f); }

bool DrivePad::brake() const { return Held(brakeButton); }

float DrivePad::Mix(float keys, float touch) { return std::clamp(keys + touch, -1.0f, 1.0f); }
