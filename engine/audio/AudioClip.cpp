#include "engine/audio/AudioClip.hpp"

#include <SDL.h>

#include <filesystem>
#include <limits>
#include <stdexcept>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/reflect/Reflect.hpp"

namespace eng {

CG_DEFINE_TYPE(AudioClip, Asset, "AudioClip") {}

namespace {

[[maybe_unused]] const bool kWavLoader = [] {
  AssetDatabase::RegisterLoader(AudioClip::StaticType(), [](AssetDatabase& db, const std::string& path) {
    return std::unique_ptr<Object>(AudioClip::FromWav(db.readText(path), std::filesystem::path(path).stem().string()));
  });
  return true;
}();

// More than the resampler keeps back (512 frames in SDL 2.26).
constexpr std::size_t kTailFrames = 2048;
// Sound effects are short; this keeps every size within SDL's int lengths.
constexpr std::size_t kMaxFrames = std::size_t{10} * 60 * kMixRate;

std::runtime_error Bad(const std::string& what) { return std::runtime_error("not a readable .wav file: " + what); }

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string name) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw Bad("too large");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) throw Bad(SDL_GetError());
  SDL_AudioSpec spec{};
  Uint8* pcm = nullptr;
  Uint32 pcmBytes = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &pcmBytes)) throw Bad(SDL_GetError());

  if (spec.freq <= 0 || spec.channels == 0) {
    SDL_FreeWAV(pcm);
    throw Bad("no sample rate or no channels");
  }
  SDL_AudioStream* stream =
      SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, kMixChannels, kMixRate);
  if (!stream) {
    SDL_FreeWAV(pcm);
    throw Bad(SDL_GetError());
  }
  // The resampler holds back the last few hundred input frames even when
  // flushed: feed silence after the sound and keep exactly its length.
  const std::size_t frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  const std::size_t inFrames = frameBytes ? pcmBytes / frameBytes : 0;
  const std::size_t wantFrames =
      (inFrames * static_cast<std::size_t>(kMixRate) + static_cast<std::size_t>(spec.freq) / 2) / static_cast<std::size_t>(spec.freq);
  if (wantFrames > kMaxFrames || pcmBytes > static_cast<Uint32>(std::numeric_limits<int>::max())) {
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(pcm);
    throw Bad("longer than ten minutes");
  }
  const std::vector<Uint8> silence(kTailFrames * frameBytes, static_cast<Uint8>(spec.silence));
  const bool put = SDL_AudioStreamPut(stream, pcm, static_cast<int>(pcmBytes)) == 0 &&
                   SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 &&
                   SDL_AudioStreamFlush(stream) == 0;
  SDL_FreeWAV(pcm);
  if (!put) {
    std::string err = SDL_GetError();
    SDL_FreeAudioStream(stream);
    throw Bad(err);
  }
  Samples out(wantFrames * kMixChannels);
  const int got = out.empty() ? 0 : SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
  SDL_FreeAudioStream(stream);
  if (got < 0) throw Bad("conversion failed");
  out.resize(static_cast<std::size_t>(got) / sizeof(float) / kMixChannels * kMixChannels);

  auto clip = FromSamples(std::move(out), std::move(name));
  clip->sourceChannels_ = spec.channels;
  clip->sourceFrequency_ = spec.freq;
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(Samples interleavedStereo, std::string name) {
  interleavedStereo.resize(interleavedStereo.size() / kMixChannels * kMixChannels);
  auto clip = std::make_unique<AudioClip>();
  clip->samples_ = std::make_shared<const Samples>(std::move(interleavedStereo));
  clip->setName(std::move(name));
  return clip;
}

}  // namespace eng
