/*
 * Tells whether an ease function is one of the toolkit's own 31 curves, by binary search in a
 * table built and sorted on the first lookup. The last curve found is remembered, so a run of
 * equal questions costs one compare each.
 */
#include <algorithm>
#include <array>
#include <functional>

#include "toolkit/Core/EasedRoutine.hpp"
#include "toolkit/EasingTools/Easing.hpp"

namespace SorvelLibrary::Core::detail {

namespace {
// Operations started together mostly share their curve: one compare then.
EaseMethod::Function g_lastCurve = nullptr;
}  // namespace

bool IsToolkitCurve(EaseMethod::Function f) {
  if (f == g_lastCurve && f) return true;
  using E = EasingTools::Easing;
  static const auto curves = [] {
    std::array<EaseMethod::Function, 31> a{
        E::EaseLinear,     E::EaseInSine,     E::EaseOutSine,      E::EaseInOutSine,   E::EaseInQuad,
        E::EaseOutQuad,    E::EaseInOutQuad,  E::EaseInCubic,      E::EaseOutCubic,    E::EaseInOutCubic,
        E::EaseInQuart,    E::EaseOutQuart,   E::EaseInOutQuart,   E::EaseInQuint,     E::EaseOutQuint,
        E::EaseInOutQuint, E::EaseInExpo,     E::EaseOutExpo,      E::EaseInOutExpo,   E::EaseInCirc,
        E::EaseOutCirc,    E::EaseInOutCirc,  E::EaseInBack,       E::EaseOutBack,     E::EaseInOutBack,
        E::EaseInElastic,  E::EaseOutElastic, E::EaseInOutElastic, E::EaseInBounce,    E::EaseOutBounce,
        E::EaseInOutBounce};
    // Built-in < gives no guaranteed order for unrelated function pointers; std::less does. The
    // search below must use the same comparison.
    std::sort(a.begin(), a.end(), std::less<>());
    return a;
  }();
  if (!f || !std::binary_search(curves.begin(), curves.end(), f, std::less<>())) return false;
  // Only hits are stored, so the early return can answer true without a search.
  g_lastCurve = f;
  return true;
}

}  // namespace SorvelLibrary::Core::detail
