#pragma once
// Rectangle layout of a UI element, a component next to the object's Transform.
//
// The anchored position is the stored value; the Transform's local position is
// derived from it at layout time (x, y; z is left alone). Code that moves the
// Transform directly (a tween of the world position, a drag) is picked up at the
// next layout: the move is added to the anchored position; after a change of
// parent the Transform's place wins (the anchored position is worked out from
// it, as when an element is reparented keeping its world position). Rotation and scale
// stay on the Transform (`transform().localRotation()`), applied about the pivot.
//
// Units: a screen-space canvas maps one canvas unit to `scaleFactor` pixels, and
// world positions under it are screen pixels from the bottom-left corner.
#include "engine/math/Bounds.hpp"
#include "engine/math/Quaternion.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Component.hpp"

namespace eng {

class RectTransform : public Component {
  CG_OBJECT(RectTransform)
 public:
  // Fractions of the parent rectangle; equal min and max pin a point, unequal stretch.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  // Fraction of the own rectangle that sits at the anchored position.
  Vector2 pivot{0.5f, 0.5f};
  // Size added to the anchors' span (the whole size when the anchors meet).
  Vector2 sizeDelta{100, 100};

  // Pivot position relative to the anchors' reference point.
  Vector2 anchoredPosition() const;
  void setAnchoredPosition(Vector2 p);
  // Edges relative to the anchors (lower-left and upper-right).
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void setOffsetMin(Vector2 v);
  void setOffsetMax(Vector2 v);

  // Own rectangle in local space (the pivot at the origin).
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // Size of the parent rectangle (zero without a parent rectangle).
  Vector2 parentSize() const;
  RectTransform* parentRect() const;
  // World corners, counter-clockwise from the lower left.
  void GetWorldCorners(Vector3 out[4]) const;
  // True when the screen point lies inside the rotated, scaled rectangle.
  bool ContainsScreenPoint(Vector2 screen) const;

  Quaternion localRotation() const;
  void setLocalRotation(Quaternion q);

  // Writes the Transform's local x, y from the anchored position (taking in any
  // direct move since the last write). The UI layout calls it parents first.
  void ApplyLayout();

 private:
  Vector2 anchorReference() const;
  Vector2 anchoredPosition_{};
  Vector2 written_{};  // local x, y last written by ApplyLayout
  const Transform* writtenParent_ = nullptr;  // the parent at that write
  bool hasWritten_ = false;
};

}  // namespace eng
