#pragma once
// A camera. Screen points are in pixels with the origin at the BOTTOM-LEFT
// corner of the screen and y up; z is the distance in front of the camera.
#include "engine/math/Bounds.hpp"
#include "engine/math/Color.hpp"
#include "engine/math/Matrix4x4.hpp"
#include "engine/math/Ray.hpp"
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class Camera : public Behaviour {
  CG_OBJECT(Camera)
 public:
  bool orthographic = true;
  float orthographicSize = 5;  // half the view's height in world units
  float fieldOfView = 60;      // vertical, degrees (perspective)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;  // cameras draw in increasing depth
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  Rect rect{0, 0, 1, 1};  // viewport, normalised
  int cullingMask = -1;

  // Width over height: set explicitly, or that of the viewport on the screen.
  float aspect() const;
  void setAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = -1; }

  // The viewport in screen pixels.
  Rect pixelRect() const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Ray ScreenPointToRay(Vector3 screen) const;
  // World to camera space (x right, y up, z forward, in world units).
  Matrix4x4 worldToCameraMatrix() const;
  // Camera space to GL clip space: depth from nearClipPlane (-1) to farClipPlane (+1).
  Matrix4x4 projectionMatrix() const;
  // World-space rectangle seen by an orthographic camera.
  Bounds orthographicBounds() const;

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float aspect_ = -1;
};

}  // namespace eng
