#include "toolkit/Core/SorvelOperation.hpp"

#include "toolkit/EasingTools/Easing.hpp"

namespace SorvelLibrary::Core {

EaseMethod SorvelOperation::OrLinear(EaseMethod ease) {
  if (ease) return ease;
  return EaseMethod(&EasingTools::Easing::EaseLinear);
}

}  // namespace SorvelLibrary::Core
