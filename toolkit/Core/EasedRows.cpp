#include <algorithm>
#include <array>
#include <functional>

#include "toolkit/Core/EasedRoutine.hpp"
#include "toolkit/EasingTools/Easing.hpp"

namespace SorvelLibrary::Core::detail {

bool IsToolkitCurve(EaseMethod::Function f) {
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
    std::sort(a.begin(), a.end(), std::less<>());
    return a;
  }();
  return f && std::binary_search(curves.begin(), curves.end(), f, std::less<>());
}

}  // namespace SorvelLibrary::Core::detail
