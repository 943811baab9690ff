/*
 * Sends one-shot sounds either into a plain list of requests or into an SDL device that pulls
 * mixed frames on its own thread. Open starts the audio subsystem, opens the device and unpauses
 * it; from then on SDL calls Callback, which drains the mixer. That thread and the callers share
 * the mixer, so PlayOneShot and voiceCount hold the device lock while they touch it.
 */
#include "engine/audio/AudioBackend.hpp"

#include <SDL.h>

#include "engine/audio/AudioClip.hpp"

namespace eng {

void RecordingAudioBackend::PlayOneShot(const AudioClip& clip, float gain) {
  plays_.push_back({clip.name(), clip.assetPath(), gain, clip.length()});
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = kMixChannels;
  want.samples = 1024;  // about 21 ms at 48 kHz
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = b.get();
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to the hardware, the mixer keeps its format.
  b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (b->device_ == 0) {
    why = SDL_GetError();
    // The destructor skips a backend whose device_ is 0, so the subsystem reference taken above is
    // given back here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  if (const char* d = SDL_GetCurrentAudioDriver()) b->driver_ = d;
  SDL_PauseAudioDevice(b->device_, 0);
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (device_ == 0) return;
  // Closing the device ends the callbacks before mixer_, which they use, is destroyed.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* self, unsigned char* stream, int bytes) {
  auto* b = static_cast<SdlAudioBackend*>(self);
  // Turns bytes into stereo frames: 8192 bytes / (4 * 2) = 1024 frames.
  b->mixer_.Mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / (sizeof(float) * kMixChannels));
}

void SdlAudioBackend::PlayOneShot(const AudioClip& clip, float gain) {
  SDL_LockAudioDevice(device_);
  mixer_.Play(clip.samples(), gain);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::SetPaused(bool paused) {
  AudioBackend::SetPaused(paused);
  // SDL stops calling the mixer, so the voices keep their places.
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

std::size_t SdlAudioBackend::voiceCount() const {
  SDL_LockAudioDevice(device_);
  std::size_t n = mixer_.voiceCount();
  SDL_UnlockAudioDevice(device_);
  return n;
}

}  // namespace eng
