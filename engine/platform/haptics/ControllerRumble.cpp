/*
 * Adds game controller rumble to another haptics device: each feedback call goes to the wrapped
 * device first and then starts a pulse on the pad. Open takes the first connected controller that
 * can rumble, and the resulting object holds that pad and one reference to SDL's controller
 * subsystem until it is destroyed. Haptics::UseControllerIfConnected wraps a
 * RecordingHapticsDevice this way and makes it the device in use.
 */
#include "engine/platform/haptics/ControllerRumble.hpp"

#include <SDL.h>

#include "engine/runtime/Log.hpp"

namespace eng {
namespace {

// Strengths run from 0 to 0xFFFF for the low and high frequency motors; `ms` is the duration in
// milliseconds.
struct Pulse {
  Uint16 low, high;  // motor strengths
  Uint32 ms;
};

// Short and light for selections, longer and stronger up to a heavy impact.
Pulse PulseFor(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return {0x1800, 0x2000, 20};
    case HapticKind::Success: return {0x3000, 0x7000, 70};
    case HapticKind::Warning: return {0x6000, 0x6000, 90};
    case HapticKind::Failure: return {0xA000, 0x8000, 140};
    case HapticKind::LightImpact: return {0x2800, 0x3000, 25};
    case HapticKind::MediumImpact: return {0x7000, 0x7000, 40};
    case HapticKind::HeavyImpact: return {0xFFFF, 0xC000, 60};
  }
  // Reached only for a value outside the cases above; zero strength means no rumble.
  return {0, 0, 0};
}

}  // namespace

// Takes `inner` by value, so the wrapped device is destroyed with the call when no controller is
// found. `why` is written only on failure.
std::unique_ptr<ControllerRumble> ControllerRumble::Open(std::unique_ptr<HapticsDevice> inner, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* pad = SDL_GameControllerOpen(i);
    if (!pad) continue;
    // Returns without quitting the subsystem: that reference now belongs to the object, and its
    // destructor gives it back.
    if (SDL_GameControllerHasRumble(pad)) return std::unique_ptr<ControllerRumble>(new ControllerRumble(std::move(inner), pad));
    // A pad that cannot rumble is closed before the next one is tried.
    SDL_GameControllerClose(pad);
  }
  why = "no connected game controller can rumble";
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  return nullptr;
}

// The pad has to be closed while the controller subsystem is still running.
ControllerRumble::~ControllerRumble() {
  SDL_GameControllerClose(pad_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ControllerRumble::Rumble(HapticKind kind) {
  // SDL lets a new rumble replace one still playing, so quick calls do not add up.
  Pulse p = PulseFor(kind);
  // A controller unplugged since opening just stops rumbling.
  (void)SDL_GameControllerRumble(pad_, p.low, p.high, p.ms);
}

void ControllerRumble::Selection() { inner_->Selection(), Rumble(HapticKind::Selection); }
void ControllerRumble::Success() { inner_->Success(), Rumble(HapticKind::Success); }
void ControllerRumble::Warning() { inner_->Warning(), Rumble(HapticKind::Warning); }
void ControllerRumble::Failure() { inner_->Failure(), Rumble(HapticKind::Failure); }
void ControllerRumble::LightImpact() { inner_->LightImpact(), Rumble(HapticKind::LightImpact); }
void ControllerRumble::MediumImpact() { inner_->MediumImpact(), Rumble(HapticKind::MediumImpact); }
void ControllerRumble::HeavyImpact() { inner_->HeavyImpact(), Rumble(HapticKind::HeavyImpact); }

// On failure the device set earlier stays in place, and the reason goes to the log.
bool Haptics::UseControllerIfConnected() {
  std::string why;
  auto rumble = ControllerRumble::Open(std::make_unique<RecordingHapticsDevice>(), why);
  if (!rumble) {
    Log::Info("Haptics: " + why + "; feedback is logged only");
    return false;
  }
  Log::Info("Haptics: rumbling on a game controller");
  SetDevice(std::move(rumble));
  return true;
}

}  // namespace eng
