/*
 * Supplies the linear ease that stands in for an empty one.
 */
#include "toolkit/Core/SorvelOperation.hpp"

#include "toolkit/EasingTools/Easing.hpp"

namespace SorvelLibrary::Core {

EaseMethod SorvelOperation::Linear() { return EaseMethod(&EasingTools::Easing::EaseLinear); }

}  // namespace SorvelLibrary::Core
