#pragma once
// The screen as the platform layer reports it.
#include "engine/math/Bounds.hpp"

namespace eng {

// Values as the platforms number them (portrait 1, landscape left 3, landscape right 4).
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

struct ScreenState {
  int width = 720;
  int height = 1280;
  int refreshRate = 60;  // whole hertz of the current resolution
  float dpi = 160;
  // Pixels from the bottom-left corner.
  Rect safeArea{0, 0, 720, 1280};
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  // A phone or tablet (a device profile); desktop windows and plain headless runs are not.
  bool mobile = false;
};

class Screen {
 public:
  static int width();
  static int height();
  static int refreshRate();
  static float dpi();
  static Rect safeArea();
  static ScreenOrientation orientation();
  static bool isMobilePlatform();
  // Platform layer and tests.
  static ScreenState& state();
  static void SetSize(int w, int h);  // also resets the safe area to the full screen
};

}  // namespace eng
