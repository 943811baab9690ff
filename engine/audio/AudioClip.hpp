#pragma once
// A sound asset: samples already converted to the mixer's format
// (interleaved stereo 32-bit floats at kMixRate), shared with the voices that
// play them so that unloading a clip never cuts a sound short or frees data
// in use.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.hpp"

namespace eng {

inline constexpr int kMixRate = 48000;
inline constexpr int kMixChannels = 2;

// What a .wav file may hold: checked on the header before any decoding.
inline constexpr int kMaxWavChannels = 8;
inline constexpr uint32_t kMinWavRate = 1000, kMaxWavRate = 384000;
inline constexpr int kMaxWavSeconds = 600;
// Throws std::runtime_error unless `bytes` is a RIFF/WAVE file of PCM or float
// samples within the limits above whose chunks all lie inside the bytes.
void CheckWavHeader(std::string_view bytes);

class AudioClip : public Asset {
  CG_OBJECT(AudioClip)
 public:
  using Samples = std::vector<float>;

  // Decodes a .wav file's bytes (PCM or float, any rate and channel count
  // SDL reads) and converts it; throws std::runtime_error saying what is wrong.
  static std::unique_ptr<AudioClip> FromWav(std::string_view bytes, std::string name);
  // Interleaved stereo samples at kMixRate (tests, generated sounds).
  static std::unique_ptr<AudioClip> FromSamples(Samples interleavedStereo, std::string name);

  const std::shared_ptr<const Samples>& samples() const { return samples_; }
  std::size_t frames() const { return samples_ ? samples_->size() / kMixChannels : 0; }
  float length() const { return static_cast<float>(frames()) / kMixRate; }
  // The file's own format, for information.
  int sourceChannels() const { return sourceChannels_; }
  int sourceFrequency() const { return sourceFrequency_; }

 private:
  std::shared_ptr<const Samples> samples_ = std::make_shared<const Samples>();
  int sourceChannels_ = kMixChannels;
  int sourceFrequency_ = kMixRate;
};

}  // namespace eng
