/*
 * Turns a feedback kind into one call on the haptics device. Haptic is static and needs no
 * HapticManager instance, but it dereferences the StorageManager instance, which must exist by
 * then. The switch is read on every call, so a change takes effect with the next one.
 */
#include "core/haptics/HapticManager.hpp"

#include "core/storage/StorageManager.hpp"
#include "engine/platform/haptics/HapticsDevice.hpp"
#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(HapticManager, eng::Behaviour, "HapticManager") { ReflectSingleton(b); }

void HapticManager::Haptic(HapticFeedback i_Haptic) {
  if (!StorageManager::Instance()->HapticsOn()) return;
  eng::HapticsDevice& device = eng::Haptics::Device();
  switch (i_Haptic) {
    case HapticFeedback::Selection: device.Selection(); break;
    case HapticFeedback::Success: device.Success(); break;
    case HapticFeedback::Warning: device.Warning(); break;
    case HapticFeedback::Failure: device.Failure(); break;
    case HapticFeedback::LightImpact: device.LightImpact(); break;
    case HapticFeedback::MediumImpact: device.MediumImpact(); break;
    case HapticFeedback::HeavyImpact: device.HeavyImpact(); break;
  }
}
