/*
 * Turns a profile name or a written size into a screen description and puts it into the shared
 * Screen state. Parsing tries the built-in table first, then reads and checks numbers. Device
 * keeps a copy of the profile in use, and each turn is worked out afresh from that copy's natural
 * orientation by DeviceScreenFor.
 */
#include "engine/platform/DeviceProfile.hpp"

#include <charconv>

namespace eng {

namespace {

// Empty means that no device is in use. Being local to the function, it is built on first call and
// does not depend on the start-up order of other globals.
std::optional<DeviceProfile>& Active() {
  static std::optional<DeviceProfile> p;
  return p;
}

// Splits at `sep` and reads each part as an int: "1080x1920" gives 1080 and 1920. On failure `out`
// may hold the parts read so far.
bool ParseInts(std::string_view s, char sep, std::vector<int>* out) {
  out->clear();
  while (true) {
    auto cut = s.find(sep);
    std::string_view part = s.substr(0, cut);
    int v = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // from_chars stops happily at the first odd character, so the end is compared too; otherwise
    // "12px" would pass as 12. A minus sign is accepted here and left to the caller's range
    // checks.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return false;
    out->push_back(v);
    if (cut == std::string_view::npos) return true;
    // A trailing separator leaves an empty rest, which the next pass rejects.
    s.remove_prefix(cut + 1);
  }
}

}  // namespace

const std::vector<DeviceProfile>& BuiltInDeviceProfiles() {
  static const std::vector<DeviceProfile> all = {
      {"phone-notch", 1080, 2400, Rect(0, 96, 1080, 2208), true},
      {"phone", 1080, 1920, Rect(0, 0, 1080, 1920), true},
      {"tablet", 1536, 2048, Rect(0, 40, 1536, 1968), true},
      {"desktop", 1280, 720, Rect(0, 0, 1280, 720), false},
  };
  return all;
}

std::optional<DeviceProfile> ParseDeviceProfile(std::string_view spec, std::string* error) {
  for (const DeviceProfile& p : BuiltInDeviceProfiles())
    if (p.name == spec) return p;
  auto fail = [&](const std::string& why) -> std::optional<DeviceProfile> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::string names;
  for (const DeviceProfile& p : BuiltInDeviceProfiles()) names += (names.empty() ? "" : ", ") + p.name;
  const std::string expected = "expected one of " + names + ", or WxH[:X,Y,W,H]";
  auto colon = spec.find(':');
  std::vector<int> size, safe;
  // Without a colon substr takes the whole text.
  if (!ParseInts(spec.substr(0, colon), 'x', &size) || size.size() != 2) return fail(expected);
  if (size[0] < 16 || size[1] < 16 || size[0] > 8192 || size[1] > 8192)
    return fail("the screen size must be 16 to 8192 pixels each way");
  DeviceProfile p;
  // A custom profile is named by its own text and keeps the default `mobile` of true.
  p.name = std::string(spec);
  p.width = size[0];
  p.height = size[1];
  p.safeArea = Rect(0, 0, static_cast<float>(p.width), static_cast<float>(p.height));
  if (colon != std::string_view::npos) {
    if (!ParseInts(spec.substr(colon + 1), ',', &safe) || safe.size() != 4) return fail(expected);
    // Compared by difference: X + W of values near INT_MAX has no int.
    if (safe[0] < 0 || safe[1] < 0 || safe[2] <= 0 || safe[3] <= 0 || safe[2] > p.width - safe[0] ||
        safe[3] > p.height - safe[1])
      return fail("the safe area must lie inside the screen");
    p.safeArea = Rect(static_cast<float>(safe[0]), static_cast<float>(safe[1]), static_cast<float>(safe[2]),
                      static_cast<float>(safe[3]));
  }
  return p;
}

void DeviceScreenFor(const DeviceProfile& p, ScreenOrientation o, int* width, int* height, Rect* safeArea) {
  const float W = static_cast<float>(p.width), H = static_cast<float>(p.height);
  // Insets of the natural orientation.
  const float left = p.safeArea.x, bottom = p.safeArea.y;
  const float right = W - p.safeArea.xMax(), top = H - p.safeArea.yMax();
  // For a 1000 x 2000 screen with safe area (0, 50, 1000, 1850), the bottom inset is 50 and the
  // top one 100. Landscape left gives (100, 0, 1850, 1000) on 2000 x 1000, landscape right (50, 0,
  // 1850, 1000), and upside down (0, 100, 1000, 1850).
  switch (o) {
    case ScreenOrientation::PortraitUpsideDown:
      *width = p.width, *height = p.height;
      *safeArea = Rect(right, top, p.safeArea.width, p.safeArea.height);
      break;
    case ScreenOrientation::LandscapeLeft:  // turned anticlockwise: the top edge is now on the left
      *width = p.height, *height = p.width;
      *safeArea = Rect(top, left, p.safeArea.height, p.safeArea.width);
      break;
    case ScreenOrientation::LandscapeRight:  // turned clockwise: the top edge is now on the right
      *width = p.height, *height = p.width;
      *safeArea = Rect(bottom, right, p.safeArea.height, p.safeArea.width);
      break;
    default:
      *width = p.width, *height = p.height;
      *safeArea = p.safeArea;
      break;
  }
}

void Device::Use(const DeviceProfile& p) {
  // Stored before SetOrientation, which without an active profile would record the orientation
  // alone.
  Active() = p;
  ScreenState& s = Screen::state();
  s.mobile = p.mobile;
  if (p.mobile) {
    SetOrientation(ScreenOrientation::Portrait);
  } else {
    Screen::SetSize(p.width, p.height);
    // Set after SetSize, so the profile's own area is the one that stays.
    s.safeArea = p.safeArea;
  }
}

void Device::Clear() {
  Active().reset();
  Screen::state().mobile = false;
}

// Points into the stored copy: a later Use changes what it shows, and it must not be kept past
// Clear.
const DeviceProfile* Device::current() { return Active() ? &*Active() : nullptr; }

void Device::SetOrientation(ScreenOrientation o) {
  ScreenState& s = Screen::state();
  if (!Active()) {
    s.orientation = o;
    return;
  }
  DeviceScreenFor(*Active(), o, &s.width, &s.height, &s.safeArea);
  s.orientation = o;
}

void Device::SetSafeArea(Rect r) { Screen::state().safeArea = r; }

std::optional<ScreenOrientation> ParseOrientation(std::string_view n) {
  if (n == "portrait") return ScreenOrientation::Portrait;
  if (n == "portrait-upside-down") return ScreenOrientation::PortraitUpsideDown;
  if (n == "landscape-left") return ScreenOrientation::LandscapeLeft;
  if (n == "landscape-right") return ScreenOrientation::LandscapeRight;
  return std::nullopt;
}

}  // namespace eng
