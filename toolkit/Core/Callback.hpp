#pragma once
// Callables the operations are handed: a completion callback, and the value
// sink of an interpolation.
#include <functional>

namespace SorvelLibrary::Core {

using Callback = std::function<void()>;
using FloatCallback = std::function<void(float)>;

}  // namespace SorvelLibrary::Core
