/*
 * Holds a slider's value and mirrors it in the anchors of the fill and handle. A press starts a
 * drag, and OnFrame then polls the pointer until the button goes up. Both go through
 * setFromScreen, setNormalizedValue and setValue, which stores the value, updates the visuals and
 * then notifies. The reflected property uses SetValueWithoutNotify instead.
 */
#include "engine/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/PointerEventData.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

CG_DEFINE_TYPE(Slider, Selectable, "Slider") {
  b.field("fillRect", &Slider::fillRect);
  b.field("handleRect", &Slider::handleRect);
  b.field("direction", &Slider::direction);
  b.field("minValue", &Slider::minValue);
  b.field("maxValue", &Slider::maxValue);
  b.field("wholeNumbers", &Slider::wholeNumbers);
  // Clamped against the limits held at that moment, so they must be set first: 5 becomes 1 under
  // the default limits.
  b.property<float>(
      "value", [](const Slider& s) { return s.value(); },
      [](Slider& s, const float& v) { s.SetValueWithoutNotify(v); });
}

float Slider::clampValue(float v) const {
  // Sorted because std::clamp needs lo <= hi, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::setValue(float v) {
  float nv = clampValue(v);
  // Compared after clamping, so dragging on past an end raises no repeated events. Code that
  // changes the limits or direction must call UpdateVisuals itself.
  if (nv == value_) return;
  value_ = nv;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = clampValue(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed limits work: from 10 to 0, a value of 7.5 gives
  // 0.25.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  auto setAxis = [&](Vector2& v, float x) { (vertical ? v.y : v.x) = x; };
  if (RectTransform* f = fillRect.get()) {
    Vector2 mn = f->anchorMin, mx = f->anchorMax;
    Image* filled = f->gameObject().GetComponent<Image>();
    if (filled && filled->imageType == Image::Type::Filled) {
      // A filled image spans the track and shows its first t of it: its ends keep the
      // sprite's shape at any value, where a squeezed sprite squares off at low ones.
      setAxis(mn, 0);
      setAxis(mx, 1);
      filled->setFillAmount(t);
    } else if (reverse) {
      // At t = 0.25 the fill covers 0.75 to 1 of the axis.
      setAxis(mn, 1 - t);
      setAxis(mx, 1);
    } else {
      setAxis(mn, 0);
      setAxis(mx, t);
    }
    f->anchorMin = mn;
    f->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.get()) {
    Vector2 mn = h->anchorMin, mx = h->anchorMax;
    float p = reverse ? 1 - t : t;
    setAxis(mn, p);
    setAxis(mx, p);
    h->anchorMin = mn;
    h->anchorMax = mx;
  }
}

void Slider::OnEnabled() { UpdateVisuals(); }
// Without this, a drag cut off by disabling could resume later without a new press.
void Slider::OnDisabled() { dragging_ = false; }

void Slider::OnPointerDown(PointerEventData& e) {
  if (!IsInteractable()) return;
  dragging_ = true;
  setFromScreen(e.position);
}

void Slider::OnFrame() {
  if (!dragging_) return;
  if (!Input::GetMouseButton(0) || !IsInteractable()) {
    dragging_ = false;
    return;
  }
  Vector3 p = Input::mousePosition();
  setFromScreen({p.x, p.y});
}

void Slider::setFromScreen(Vector2 screen) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  Vector3 c[4];
  rt->GetWorldCorners(c);
  bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  float lo = vertical ? c[0].y : c[0].x, hi = vertical ? c[1].y : c[3].x;
  if (hi == lo) return;
  float t = ((vertical ? screen.y : screen.x) - lo) / (hi - lo);
  t = std::clamp(t, 0.0f, 1.0f);
  // With lo 100 and hi 300, a coordinate of 150 gives t = 0.25, or 0.75 when reversed.
  setNormalizedValue(reverse ? 1 - t : t);
}

}  // namespace eng
