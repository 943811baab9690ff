#pragma once
#include <cstdint>

// Ids under which HUD panels are opened and closed.
enum class eScreens : int32_t { Shop = 0, Popup = 1 };
