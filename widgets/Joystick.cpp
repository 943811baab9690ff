#include "widgets/Joystick.hpp"

#include <algorithm>

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/ui/PointerEventData.hpp"

CG_DEFINE_TYPE(Joystick, eng::Behaviour, "Joystick") {
  b.field("handle", &Joystick::handle);
  b.field("handleRange", &Joystick::handleRange);
  b.field("deadZone", &Joystick::deadZone);
  // Reads the pointer before gameplay reads the direction in the same frame.
  b.order(-100);
}

void Joystick::OnPointerDown(eng::PointerEventData& eventData) {
  dragging_ = true;
  finger_ = -1;
  Follow(eventData.position);
}

void Joystick::OnPointerUp(eng::PointerEventData&) { Release(); }

void Joystick::OnFrame() {
  if (!dragging_) {
    Grab();
    return;
  }
  if (finger_ >= 0) {
    for (int i = 0; i < eng::Input::touchCount(); ++i) {
      const eng::Touch t = eng::Input::GetTouch(i);
      if (t.fingerId != finger_) continue;
      if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) break;
      Follow(t.position);
      return;
    }
    Release();
    return;
  }
  // The knob keeps following a pointer that leaves the base, until it lifts.
  if (!eng::Input::GetMouseButton(0)) {
    Release();
    return;
  }
  eng::Vector3 p = eng::Input::mousePosition();
  Follow({p.x, p.y});
}

void Joystick::OnDisabled() { Release(); }

void Joystick::Grab() {
  auto* base = gameObject().GetComponent<eng::RectTransform>();
  if (!base) return;
  const eng::Vector3 primary = eng::Input::mousePosition();
  const bool primaryHeld = eng::Input::GetMouseButton(0);
  for (int i = 0; i < eng::Input::touchCount(); ++i) {
    const eng::Touch t = eng::Input::GetTouch(i);
    if (t.fingerId < 0 || t.phase != eng::TouchPhase::Began || !base->ContainsScreenPoint(t.position)) continue;
    // The primary finger came through OnPointerDown already (or went to a button above the base).
    if (primaryHeld && t.position.x == primary.x && t.position.y == primary.y) continue;
    dragging_ = true;
    finger_ = t.fingerId;
    Follow(t.position);
    return;
  }
}

void Joystick::Follow(eng::Vector2 screen) {
  auto* base = gameObject().GetComponent<eng::RectTransform>();
  if (!base) return;
  // World positions under a screen-space canvas are screen pixels.
  eng::Vector3 c[4];
  base->GetWorldCorners(c);
  eng::Vector3 centre = (c[0] + c[2]) * 0.5f;
  float radius = 0.5f * std::min(eng::Vector3::Distance(c[0], c[3]), eng::Vector3::Distance(c[0], c[1]));
  if (radius <= 0) return;
  eng::Vector2 d{(screen.x - centre.x) / radius, (screen.y - centre.y) / radius};
  float m = d.magnitude();
  if (m > 1) d = d / m, m = 1;
  direction_ = m <= deadZone ? eng::Vector2{} : d;
  if (handle) {
    // Knob travel in the base's own units (its rect), whatever the canvas scale.
    eng::Rect r = base->rect();
    float localRadius = 0.5f * std::min(r.width, r.height);
    handle->setAnchoredPosition(d * (localRadius * handleRange));
  }
}

void Joystick::Release() {
  dragging_ = false;
  finger_ = -1;
  direction_ = {};
  if (handle) handle->setAnchoredPosition({});
}
