#pragma once
// Haptic feedback by kind, gated by the player's haptics switch.
#include <cstdint>

#include "core/Singleton.hpp"

enum class HapticFeedback : int32_t {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
};

class HapticManager : public Singleton<HapticManager> {
  CG_OBJECT(HapticManager)
 public:
  // One call to the platform's haptics device when HapticsOn is true;
  // values outside the enumeration do nothing.
  static void Haptic(HapticFeedback i_Haptic);
};
