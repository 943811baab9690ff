#pragma once
// Mixes overlapping one-shot voices into interleaved stereo float frames.
// Not thread-safe: the device backend calls it under the device lock.
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

class AudioMixer {
 public:
  // Beyond this many voices the oldest one is cut, so a burst of sounds
  // cannot grow the audio thread's work without bound.
  static constexpr std::size_t kMaxVoices = 32;

  AudioMixer() { voices_.reserve(kMaxVoices); }

  // Silent (zero, negative or NaN gain) and empty sounds are not started.
  void Play(std::shared_ptr<const std::vector<float>> interleavedStereo, float gain);
  // Writes `frames` stereo frames: the sum of the voices, clipped to [-1, 1].
  // Voices that reach their end are dropped.
  void Mix(float* out, std::size_t frames);
  std::size_t voiceCount() const { return voices_.size(); }

 private:
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t next = 0;  // index of the next sample
    float gain = 1;
  };
  std::vector<Voice> voices_;
};

}  // namespace eng
