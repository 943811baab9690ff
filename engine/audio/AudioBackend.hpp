#pragma once
// Where one-shot sounds go: a sound device, or a silent recorder for
// headless runs and tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.hpp"

namespace eng {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts `clip` once at `gain`, over whatever is already playing.
  virtual void PlayOneShot(const AudioClip& clip, float gain) = 0;
  virtual const char* name() const = 0;
  // A paused output holds its voices where they are until it resumes.
  virtual void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

 private:
  bool paused_ = false;
};

// Plays nothing and remembers every request.
class RecordingAudioBackend final : public AudioBackend {
 public:
  struct Play {
    std::string clip;  // the clip's name
    std::string path;  // its asset path ("" for clips made in code)
    float gain;
    float length;      // seconds
  };
  void PlayOneShot(const AudioClip& clip, float gain) override;
  const char* name() const override { return "silent"; }
  const std::vector<Play>& plays() const { return plays_; }
  void Clear() { plays_.clear(); }

 private:
  std::vector<Play> plays_;
};

// The default sound device through SDL2, fed by an AudioMixer from SDL's
// audio thread. Open() returns null and sets `why` when there is no device.
class SdlAudioBackend final : public AudioBackend {
 public:
  static std::unique_ptr<SdlAudioBackend> Open(std::string& why);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void PlayOneShot(const AudioClip& clip, float gain) override;
  const char* name() const override { return "sdl"; }
  void SetPaused(bool paused) override;
  // The driver SDL chose ("pulseaudio", "alsa", "disk", ...).
  const std::string& driver() const { return driver_; }
  std::size_t voiceCount() const;

 private:
  SdlAudioBackend() = default;
  static void Callback(void* self, unsigned char* stream, int bytes);
  unsigned device_ = 0;
  std::string driver_;
  AudioMixer mixer_;
};

}  // namespace eng
