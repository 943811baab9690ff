#pragma once
#include <cstdint>

// A pool group.
enum class ePoolItem : int32_t { Item = 0 };
