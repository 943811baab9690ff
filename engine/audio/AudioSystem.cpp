/*
 * Holds the one audio backend and creates it when it is first asked for. Whichever backend results
 * is kept, so a failed device is not tried again on later calls.
 */
#include "engine/audio/AudioSystem.hpp"

#include "engine/runtime/Log.hpp"

namespace eng {

AudioBackend& AudioSystem::backend() {
  if (!backend_) {
    std::string why;
    if (auto sdl = SdlAudioBackend::Open(why)) {
      Log::Info("Audio: playing through SDL (" + sdl->driver() + ")");
      backend_ = std::move(sdl);
    } else {
      Log::Info("Audio: no sound device (" + why + "); sounds are recorded, not played");
      backend_ = std::make_unique<RecordingAudioBackend>();
    }
  }
  return *backend_;
}

RecordingAudioBackend& AudioSystem::UseSilent() {
  auto r = std::make_unique<RecordingAudioBackend>();
  RecordingAudioBackend& ref = *r;
  backend_ = std::move(r);
  // The reference is good only until the backend is replaced.
  return ref;
}

}  // namespace eng
