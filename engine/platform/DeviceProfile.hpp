#pragma once
// Device profiles: the screen of a phone, tablet or desktop for headless runs
// and tests. Using a profile makes eng::Screen report its size, safe area,
// orientation and whether the platform is mobile, as a real device would.
//
// Built-in profiles (portrait size, safe area x, y, w, h from the bottom-left):
//   phone-notch  1080 x 2400, safe area (0, 96, 1080, 2208), mobile
//   phone        1080 x 1920, the whole screen, mobile
//   tablet       1536 x 2048, safe area (0, 40, 1536, 1968), mobile
//   desktop      1280 x 720,  the whole screen, not mobile
// A custom mobile profile is written "WxH" or "WxH:X,Y,W,H" (the safe area).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Bounds.hpp"
#include "engine/runtime/Screen.hpp"

namespace eng {

struct DeviceProfile {
  std::string name;
  int width = 0, height = 0;  // in the natural orientation (portrait for phones)
  Rect safeArea;              // in the natural orientation, pixels from the bottom-left
  bool mobile = true;
};

const std::vector<DeviceProfile>& BuiltInDeviceProfiles();
// A built-in name or a custom "WxH[:X,Y,W,H]"; nothing, with `error` set, when bad.
std::optional<DeviceProfile> ParseDeviceProfile(std::string_view spec, std::string* error = nullptr);

// The screen size and safe area of `p` held in `o`: a landscape orientation
// swaps the size and turns the insets with the device (landscape left puts the
// top edge of portrait on the left).
void DeviceScreenFor(const DeviceProfile& p, ScreenOrientation o, int* width, int* height, Rect* safeArea);

// The device the screen currently reports (one per process, like the screen).
class Device {
 public:
  // Makes the screen report `p` in its natural orientation.
  static void Use(const DeviceProfile& p);
  // Back to a plain desktop screen (tests).
  static void Clear();
  static const DeviceProfile* current();
  // Turns the device: the screen reports the new orientation, size and safe area.
  static void SetOrientation(ScreenOrientation o);
  // The platform reports a new safe area (pixels from the bottom-left), as after
  // a system bar appears; kept until the next turn.
  static void SetSafeArea(Rect r);
};

// "portrait", "portrait-upside-down", "landscape-left", "landscape-right".
std::optional<ScreenOrientation> ParseOrientation(std::string_view name);

}  // namespace eng
