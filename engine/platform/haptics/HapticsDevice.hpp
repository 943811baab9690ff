#pragma once
// The platform's haptic feedback: seven kinds of short feedback. Phones
// render them with their vibration motor; here the default device logs and
// records each call, and a connected game controller can add a rumble.
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class HapticKind {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
};

const char* HapticKindName(HapticKind kind);  // "selection", "success", ...

class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  virtual void Selection() = 0;
  virtual void Success() = 0;
  virtual void Warning() = 0;
  virtual void Failure() = 0;
  virtual void LightImpact() = 0;
  virtual void MediumImpact() = 0;
  virtual void HeavyImpact() = 0;
};

// Logs each call at information level and keeps the list of calls.
class RecordingHapticsDevice final : public HapticsDevice {
 public:
  void Selection() override { Record(HapticKind::Selection); }
  void Success() override { Record(HapticKind::Success); }
  void Warning() override { Record(HapticKind::Warning); }
  void Failure() override { Record(HapticKind::Failure); }
  void LightImpact() override { Record(HapticKind::LightImpact); }
  void MediumImpact() override { Record(HapticKind::MediumImpact); }
  void HeavyImpact() override { Record(HapticKind::HeavyImpact); }

  const std::vector<HapticKind>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 private:
  void Record(HapticKind kind);
  std::vector<HapticKind> calls_;
};

// The process-wide device; a RecordingHapticsDevice until one is installed.
class Haptics {
 public:
  static HapticsDevice& Device();
  static void SetDevice(std::unique_ptr<HapticsDevice> device);
  // Installs a fresh recorder and returns it (tests).
  static RecordingHapticsDevice& UseRecorder();
  // Adds a rumble on the first connected game controller that has one
  // (ControllerRumble.hpp); false, with the device unchanged, when none does.
  static bool UseControllerIfConnected();
};

}  // namespace eng
