#pragma once
// Layer masks: bit n stands for layer n. The names are the project's, so the
// lookups by name are defined by the assets layer (engine/assets/LayerMask.cpp).
#include <initializer_list>
#include <string_view>

namespace eng {

struct LayerMask {
  int value = -1;
  static constexpr int kAll = -1;
  // Bits of the named layers (unknown names add nothing).
  static int GetMask(std::initializer_list<std::string_view> names);
  static int NameToLayer(std::string_view name);
  static bool Contains(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }
};

}  // namespace eng
