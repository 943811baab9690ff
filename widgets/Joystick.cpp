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
  if (dragging_ && eventData.pointerId != pointerId_) return;  // held by another finger
  dragging_ = true;
  pointerId_ = eventData.pointerId;
  Follow(eventData.position);
}

void Joystick::OnPointerUp(eng::PointerEventData& eventData) {
  if (eventData.pointerId == pointerId_) Release();
}

void Joystick::OnFrame() {
  if (!dragging_) return;
  // The knob keeps following its pointer when it leaves the base, until it lifts.
  if (pointerId_ == -1) {
    if (!eng::Input::GetMouseButton(0)) return Release();
    eng::Vector3 p = eng::Input::mousePosition();
    return Follow({p.x, p.y});
  }
  for (int i = 0; i < eng::Input::touchCount(); ++i) {
    const eng::Touch t = eng::Input::GetTouch(i);
    if (t.fingerId != pointerId_) continue;
    if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) break;
    return Follow(t.position);
  }
  Release();
}

void Joystick::OnDisabled() { Release(); }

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
  pointerId_ = -1;
  direction_ = {};
  if (handle) handle->setAnchoredPosition({});
}
