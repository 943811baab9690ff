/*
 * Turns an ease value into its name by indexing a fixed table.
 */
#include "engine/tween/Ease.hpp"

namespace eng {

const char* EaseName(Ease e) {
  // Entries must stand in the order of the Ease enum, since the value is the index; a value
  // outside the enum yields "?".
  static const char* const names[kEaseCount] = {
      "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
      "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
      "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
      "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
      "InBounce",  "OutBounce",  "InOutBounce", "Flash",     "InFlash",   "OutFlash",   "InOutFlash"};
  int i = static_cast<int>(e);
  return i >= 0 && i < kEaseCount ? names[i] : "?";
}

}  // namespace eng
