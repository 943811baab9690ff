/*
 * Works out a UI rectangle from its parent's and keeps the stored anchored position in step with
 * the Transform. rect() climbs the parent rectangles on each call, so sizes are current without a
 * layout pass, while positions reach the Transform only through ApplyLayout. That method records
 * what it wrote and under which parent, and anchoredPosition() compares the Transform with this
 * record to notice moves made elsewhere.
 */
#include "engine/ui/RectTransform.hpp"

#include <cmath>

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(RectTransform, Component, "RectTransform") {
  b.field("anchorMin", &RectTransform::anchorMin);
  b.field("anchorMax", &RectTransform::anchorMax);
  b.field("pivot", &RectTransform::pivot);
  b.field("sizeDelta", &RectTransform::sizeDelta);
  b.property<Vector2>(
      "anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
      [](RectTransform& r, const Vector2& v) { r.setAnchoredPosition(v); });
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::parentSize() const {
  RectTransform* p = parentRect();
  return p ? p->size() : Vector2{};
}

// With a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20, the width is 400 - 20 =
// 380; a pivot of 0.5 puts the left edge at -190.
Rect RectTransform::rect() const {
  Vector2 ps = parentSize();
  float w = ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  float h = ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

// The point between the anchors at the pivot's fraction, in the parent's local space. For a parent
// 800 wide with a centred pivot, both anchors at 1 give x = 400.
Vector2 RectTransform::anchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return {};
  Rect pr = p->rect();
  float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

Vector2 RectTransform::anchoredPosition() const {
  if (!hasWritten_) return anchoredPosition_;
  Vector2 lp = transform().localPosition().xy();
  if (transform().parent() != writtenParent_) return lp - anchorReference();
  // If layout wrote 50 and the Transform is now at 57, a stored 10 reads as 17.
  return anchoredPosition_ + (lp - written_);
}

void RectTransform::setAnchoredPosition(Vector2 p) {
  anchoredPosition_ = p;
  // Without this, ApplyLayout would add any earlier direct move on top of the new value.
  hasWritten_ = false;  // the new value replaces any direct move
  ApplyLayout();
}

void RectTransform::ApplyLayout() {
  Transform& t = transform();
  Vector3 lp = t.localPosition();
  // Taken in before the new target is computed. The move is measured from the last write, so a
  // parent that only changed size is not mistaken for one.
  if (hasWritten_) anchoredPosition_ = anchoredPosition();
  Vector2 want = anchorReference() + anchoredPosition_;
  t.setLocalPosition({want.x, want.y, lp.z});
  written_ = want;
  writtenParent_ = t.parent();
  hasWritten_ = true;
}

Vector2 RectTransform::offsetMin() const {
  Vector2 a = anchoredPosition();
  return {a.x - sizeDelta.x * pivot.x, a.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + sizeDelta.x * (1 - pivot.x), a.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::setOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  sizeDelta -= d;
  Vector2 a = anchoredPosition();
  setAnchoredPosition({a.x + d.x * (1 - pivot.x), a.y + d.y * (1 - pivot.y)});
}

void RectTransform::setOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  sizeDelta += d;
  Vector2 a = anchoredPosition();
  setAnchoredPosition({a.x + d.x * pivot.x, a.y + d.y * pivot.y});
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = rect();
  Matrix4x4 m = transform().localToWorldMatrix();
  out[0] = m.MultiplyPoint({r.xMin(), r.yMin(), 0});
  out[1] = m.MultiplyPoint({r.xMin(), r.yMax(), 0});
  out[2] = m.MultiplyPoint({r.xMax(), r.yMax(), 0});
  out[3] = m.MultiplyPoint({r.xMax(), r.yMin(), 0});
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Matrix4x4 m = transform().localToWorldMatrix();
  // Screen-space canvases keep the rectangle in the z = const plane, so the
  // 2D inverse of the x/y part is enough.
  float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1);
  float det = a * d - b * c;
  // An element scaled to zero has no inverse and cannot be hit.
  if (std::fabs(det) < 1e-12f) return false;
  float px = screen.x - m.at(0, 3), py = screen.y - m.at(1, 3);
  float lx = (d * px - b * py) / det;
  float ly = (-c * px + a * py) / det;
  Rect r = rect();
  return lx >= r.xMin() && lx <= r.xMax() && ly >= r.yMin() && ly <= r.yMax();
}

Quaternion RectTransform::localRotation() const { return transform().localRotation(); }
void RectTransform::setLocalRotation(Quaternion q) { transform().setLocalRotation(q); }

}  // namespace eng
