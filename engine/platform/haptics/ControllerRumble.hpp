#pragma once
// Haptic feedback on a game controller's rumble motors, on top of another
// device (normally the recorder, so calls are still logged).
#include <memory>
#include <string>

#include "engine/platform/haptics/HapticsDevice.hpp"

struct _SDL_GameController;

namespace eng {

class ControllerRumble final : public HapticsDevice {
 public:
  // Null, with `why` set, when no connected controller can rumble.
  static std::unique_ptr<ControllerRumble> Open(std::unique_ptr<HapticsDevice> inner, std::string& why);
  ~ControllerRumble() override;
  ControllerRumble(const ControllerRumble&) = delete;
  ControllerRumble& operator=(const ControllerRumble&) = delete;

  void Selection() override;
  void Success() override;
  void Warning() override;
  void Failure() override;
  void LightImpact() override;
  void MediumImpact() override;
  void HeavyImpact() override;

 private:
  ControllerRumble(std::unique_ptr<HapticsDevice> inner, _SDL_GameController* pad)
      : inner_(std::move(inner)), pad_(pad) {}
  void Rumble(HapticKind kind);
  std::unique_ptr<HapticsDevice> inner_;
  _SDL_GameController* pad_;
};

}  // namespace eng
