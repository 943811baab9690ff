#pragma once
// The screen as the platform layer reports it.
#include "engine/math/Bounds.hpp"

namespace eng {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct ScreenState {
  int width = 720;
  int height = 1280;
  int refreshRate = 60;  // whole hertz of the current resolution
  float dpi = 160;
  Rect safeArea{0, 0, 720, 1280};
  ScreenOrientation orientation = ScreenOrientation::Portrait;
};

class Screen {
 public:
  static int width();
  static int height();
  static int refreshRate();
  static float dpi();
  static Rect safeArea();
  static ScreenOrientation orientation();
  // Platform layer and tests.
  static ScreenState& state();
  static void SetSize(int w, int h);  // also resets the safe area to the full screen
};

}  // namespace eng
