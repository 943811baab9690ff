#pragma once
// The current engine's audio output. The backend is chosen on first use: the
// SDL sound device, or the silent recorder when no device opens. Tests and
// headless runs choose the recorder up front with UseSilent().
#include <memory>

#include "engine/audio/AudioBackend.hpp"
#include "engine/runtime/Engine.hpp"

namespace eng {

class AudioSystem final : public EngineSystem {
 public:
  AudioBackend& backend();
  void UseBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
  // Installs a fresh recorder and returns it.
  RecordingAudioBackend& UseSilent();

  static AudioSystem& Current() { return Engine::Current().System<AudioSystem>(); }

 private:
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace eng
