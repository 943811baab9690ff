/*
 * Answers screen queries from one shared state, built on first use with its defaults and changed
 * by SetSize or through state().
 */
#include "engine/runtime/Screen.hpp"

namespace eng {

ScreenState& Screen::state() {
  static ScreenState s;
  return s;
}
int Screen::width() { return state().width; }
int Screen::height() { return state().height; }
int Screen::refreshRate() { return state().refreshRate; }
float Screen::dpi() { return state().dpi; }
Rect Screen::safeArea() { return state().safeArea; }
ScreenOrientation Screen::orientation() { return state().orientation; }
bool Screen::isMobilePlatform() { return state().mobile; }
void Screen::SetSize(int w, int h) {
  state().width = w;
  state().height = h;
  state().safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  // A square counts as portrait: 800 by 800 passes h >= w, while 1280 by 720 gives LandscapeLeft.
  state().orientation = h >= w ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

}  // namespace eng
