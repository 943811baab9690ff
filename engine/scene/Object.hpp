#pragma once
// Objects and Ref<T> live in the identity layer, CG_OBJECT in reflect; kept
// so that existing includes keep working.
#include "engine/identity/Object.hpp"
#include "engine/reflect/TypeInfo.hpp"
