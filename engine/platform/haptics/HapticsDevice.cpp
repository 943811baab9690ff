/*
 * Keeps the process-wide haptics device in one function-local slot shared by the Haptics calls.
 * Every feedback call on a recorder ends in Record, which appends the kind before logging its
 * name. Installing a device destroys the previous one, so a reference taken earlier must not be
 * used afterwards.
 */
#include "engine/platform/haptics/HapticsDevice.hpp"

#include "engine/runtime/Log.hpp"

namespace eng {

const char* HapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return "selection";
    case HapticKind::Success: return "success";
    case HapticKind::Warning: return "warning";
    case HapticKind::Failure: return "failure";
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::MediumImpact: return "medium impact";
    case HapticKind::HeavyImpact: return "heavy impact";
  }
  return "unknown";
}

void RecordingHapticsDevice::Record(HapticKind kind) {
  calls_.push_back(kind);
  Log::Info(std::string("Haptics: ") + HapticKindName(kind));
}

namespace {
std::unique_ptr<HapticsDevice>& Slot() {
  static std::unique_ptr<HapticsDevice> device = std::make_unique<RecordingHapticsDevice>();
  return device;
}
}  // namespace

HapticsDevice& Haptics::Device() {
  auto& d = Slot();
  // SetDevice can leave the slot null; a new recorder then fills it.
  if (!d) d = std::make_unique<RecordingHapticsDevice>();
  return *d;
}

void Haptics::SetDevice(std::unique_ptr<HapticsDevice> device) { Slot() = std::move(device); }

RecordingHapticsDevice& Haptics::UseRecorder() {
  auto r = std::make_unique<RecordingHapticsDevice>();
  // Taken before the move empties r; the recorder's address stays the same.
  RecordingHapticsDevice& ref = *r;
  Slot() = std::move(r);
  return ref;
}

}  // namespace eng
