#pragma once
#include "engine/reflect/EnumNames.hpp"
#include <cstdint>

// Ids under which HUD panels are opened and closed.
enum class eScreens : int32_t { Shop = 0, Popup = 1 };

// Scene files may name the values.
CG_ENUM_NAMES(eScreens, {"Shop", eScreens::Shop}, {"Popup", eScreens::Popup});
