/*
 * Turns the distance between two fingers into the camera's orthographic size and keeps the view
 * inside the controller's border sprite. OnFrame scales the size from the values stored when the
 * pinch began, limits it, then moves the camera to match. FingersDown shares its touch test, so
 * CameraScript drops its drag for the same touches that make a pinch.
 */
#include "coloring/PinchZoom.hpp"

#include <algorithm>
#include <cmath>

#include "coloring/CameraScript.hpp"
#include "coloring/ViewLimits.hpp"
#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"

CG_DEFINE_TYPE(PinchZoom, eng::Behaviour, "PinchZoom") {
  b.field("minSize", &PinchZoom::minSize);
  b.field("maxSize", &PinchZoom::maxSize);
}

namespace {
bool Touching(const eng::Touch& t) {
  return t.fingerId >= 0 && t.phase != eng::TouchPhase::Ended && t.phase != eng::TouchPhase::Canceled;
}
}  // namespace

int coloring::FingersDown() {
  int n = 0;
  for (int i = 0; i < eng::Input::touchCount(); ++i) n += Touching(eng::Input::GetTouch(i)) ? 1 : 0;
  return n;
}

void PinchZoom::OnFrame() {
  eng::Camera* cam = GetComponent<eng::Camera>();
  CameraScript* controller = GetComponent<CameraScript>();
  if (!cam || !controller || !controller->borderSprite) return;
  if (controller->endingRuns()) {
    pinching_ = false;
    return;
  }
  eng::Vector2 at[2];
  int fingers = 0;
  for (int i = 0; i < eng::Input::touchCount() && fingers < 2; ++i) {
    const eng::Touch t = eng::Input::GetTouch(i);
    if (Touching(t)) at[fingers++] = t.position;
  }
  const float before = cam->orthographicSize;
  float size = before;
  eng::Vector2 mid{(at[0].x + at[1].x) / 2, (at[0].y + at[1].y) / 2};
  if (fingers < 2) {
    pinching_ = false;
  } else {
    const float d = std::hypot(at[1].x - at[0].x, at[1].y - at[0].y);
    if (!pinching_) {
      pinching_ = true;
      startDistance_ = d, startSize_ = before;
    } else if (startDistance_ > 0 && d > 0) {
      // Scaled from the start of the pinch, not from the last frame. From size 6 at distance 200,
      // fingers 300 apart give 4; 100 apart give 12, cut to the default maxSize of 10.
      size = std::clamp(startSize_ * startDistance_ / d, minSize, maxSize);
    }
  }
  const eng::Bounds border = controller->borderSprite->bounds();
  // Applies without fingers too, and after the clamp, so the border limit wins even over minSize.
  size = std::min(size, coloring::FittingOrtho(border, cam->aspect()));
  if (size == before) return;
  // The world point between the fingers stays under them.
  eng::Vector3 p = transform().position();
  if (pinching_) {
    // The size has to change between the two readings. With the camera at x 0, halving the size
    // takes the midpoint from x 2 to x 1, so p shifts by +1.
    const eng::Vector3 w0 = cam->ScreenToWorldPoint({mid.x, mid.y, 0});
    cam->orthographicSize = size;
    const eng::Vector3 w1 = cam->ScreenToWorldPoint({mid.x, mid.y, 0});
    p = p + (w0 - w1);
  }
  cam->orthographicSize = size;
  transform().setPosition(coloring::ClampView(p, border, size, cam->aspect()));
}
