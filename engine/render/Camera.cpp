/*
 * Converts points between world, viewport and screen space and builds the camera's view and
 * projection matrices. The screen conversions go through the viewport ones, and both directions
 * take the view's size from HalfView, so they undo each other. Enabling a camera adds it to the
 * RenderRegistry, which is the list main() searches.
 */
#include "engine/render/Camera.hpp"

#include <cmath>

#include "engine/reflect/Reflect.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(Camera, Behaviour, "Camera") {
  b.designerTime();  // drawn in a designer-time load
  b.field("orthographic", &Camera::orthographic);
  b.field("orthographicSize", &Camera::orthographicSize);
  b.field("fieldOfView", &Camera::fieldOfView);
  b.field("nearClipPlane", &Camera::nearClipPlane);
  b.field("farClipPlane", &Camera::farClipPlane);
  b.field("depth", &Camera::depth);
  b.field("backgroundColor", &Camera::backgroundColor);
  b.field("rect", &Camera::rect);
  b.field("cullingMask", &Camera::cullingMask);
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
  // Zero or less, such as the -1 that ResetAspect stores, means no explicit value.
  if (aspect_ > 0) return aspect_;
  Rect p = pixelRect();
  return p.height > 0 ? p.width / p.height : 1.0f;
}

namespace {
// Half extents of the view at distance z in front of the camera.
Vector2 HalfView(const Camera& c, float z) {
  // Distance matters only in perspective: at 60 degrees and z = 10 the half height is tan(30) *
  // 10, about 5.77.
  float a = c.aspect();
  if (c.orthographic) return {c.orthographicSize * a, c.orthographicSize};
  float h = std::tan(c.fieldOfView * 0.5f * math::Deg2Rad) * z;
  return {h * a, h};
}
}  // namespace

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  Vector2 half = HalfView(*this, v.z);
  Vector3 local{(v.x * 2 - 1) * half.x, (v.y * 2 - 1) * half.y, v.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
  const Transform& t = transform();
  Vector3 local = Quaternion::Inverse(t.rotation()) * (w - t.position());
  Vector2 half = HalfView(*this, local.z);
  // A perspective view has no size at z = 0, so the centre is returned instead of dividing by
  // zero.
  if (half.x == 0 || half.y == 0) return {0.5f, 0.5f, local.z};
  return {(local.x / half.x + 1) * 0.5f, (local.y / half.y + 1) * 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  Rect p = pixelRect();
  Vector3 v{p.width > 0 ? (s.x - p.x) / p.width : 0.5f, p.height > 0 ? (s.y - p.y) / p.height : 0.5f, s.z};
  return ViewportToWorldPoint(v);
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
  Vector3 v = WorldToViewportPoint(w);
  Rect p = pixelRect();
  return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
  Vector3 onNear = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
  const Transform& t = transform();
  // Orthographic rays are parallel; perspective rays spread from the camera's position through the
  // near-plane point.
  Vector3 dir = orthographic ? t.forward() : (onNear - t.position()).normalized();
  return {onNear, dir};
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Unit scale keeps a scaled camera object from stretching the view.
  return Matrix4x4::TRS(t.position(), t.rotation(), {1, 1, 1}).inverseAffine();
}

Matrix4x4 Camera::projectionMatrix() const {
  float n = nearClipPlane, f = farClipPlane;
  // Both depth formulas divide by f - n; the negated test also catches NaN.
  if (!(f > n)) f = n + 1e-3f;
  Matrix4x4 p;
  float a = aspect();
  if (orthographic) {
    float hh = orthographicSize, hw = hh * a;
    p.at(0, 0) = hw != 0 ? 1 / hw : 0;
    p.at(1, 1) = hh != 0 ? 1 / hh : 0;
    p.at(2, 2) = 2 / (f - n);
    p.at(2, 3) = -(f + n) / (f - n);
    return p;
  }
  float t = 1 / std::tan(fieldOfView * 0.5f * math::Deg2Rad);
  p.at(0, 0) = a != 0 ? t / a : 0;
  p.at(1, 1) = t;
  p.at(2, 2) = (f + n) / (f - n);
  p.at(2, 3) = -2 * f * n / (f - n);
  // Clip w becomes the camera-space z, so the divide shrinks distant things. At z = n the depth
  // row gives -n, and -n / n is -1.
  p.at(3, 2) = 1;
  p.at(3, 3) = 0;
  return p;
}

Bounds Camera::orthographicBounds() const {
  // Distance 0 gives a perspective camera an empty box, so the result is useful for culling only
  // when orthographic.
  Vector2 half = HalfView(*this, 0);
  Bounds b;
  b.center = transform().position();
  b.extents = {half.x, half.y, 0};
  return b;
}

Camera* Camera::main() {
  RenderRegistry* r = RenderRegistry::Find();
  if (!r) return nullptr;
  for (Camera* c : r->cameras())
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

void Camera::OnEnabled() { RenderRegistry::Get(this)->Add(*this); }
void Camera::OnDisabled() {
  // The registry may not be found here, and then there is nothing to leave.
  if (auto* r = RenderRegistry::Find(this)) r->Remove(*this);
}

}  // namespace eng
