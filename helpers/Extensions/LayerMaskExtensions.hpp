#pragma once
// Layer-mask membership.
#include <cstdint>

#include "engine/scene/LayerMask.hpp"

class LayerMaskExtensions {
 public:
  LayerMaskExtensions() = delete;

  // True when setting bit `layer` leaves the mask as it is; the shift count is
  // taken modulo 32, so layer 32 tests bit 0 and 35 bit 3.
  static bool Contains(int mask, int layer) {
    const uint32_t m = static_cast<uint32_t>(mask);
    return m == (m | (1u << (static_cast<uint32_t>(layer) & 31u)));
  }
  static bool Contains(eng::LayerMask mask, int layer) { return Contains(mask.value, layer); }
};
