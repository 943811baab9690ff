#pragma once
// Pinch to zoom the coloring camera: two fingers scale the orthographic size
// between minSize and maxSize about the point between them, and the view is
// kept inside the border sprite (as panning keeps it). The view never grows
// past what the border can fill, so a landscape screen starts zoomed in
// rather than showing beyond the picture. Still while the ending runs (its
// zoom-out shows the whole picture). Put it on the object of the CameraScript.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"

namespace coloring {
// Fingers touching now (the mouse is not a finger).
int FingersDown();
}  // namespace coloring

class PinchZoom : public eng::Behaviour {
  CG_OBJECT(PinchZoom)
 public:
  float minSize = 3;   // orthographic size, zoomed in
  float maxSize = 10;  // zoomed out (also bounded by the border)

  bool pinching() const { return pinching_; }
  void OnFrame() override;

 private:
  bool pinching_ = false;
  float startDistance_ = 0, startSize_ = 0;
};
