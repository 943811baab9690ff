/*
 * Turns the bytes of a .wav file into stereo float samples at the mixer's rate. A loader
 * registered at program start reads the asset and calls FromWav, which first has CheckWavHeader
 * test the header, then lets SDL decode the data and an SDL audio stream convert it. The result
 * passes through FromSamples, which wraps it in a shared, read-only buffer. Failures along the way
 * throw a runtime_error built by Bad, after the SDL objects held at that point are freed.
 */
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

// Initialising this constant is what registers the loader; its value is not used. The clip is
// named after the file without folder or extension, so "sfx/hit.wav" gives "hit".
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

// Reads four bytes, lowest first. Going through unsigned char keeps bytes of 0x80 and above from
// being sign-extended over the others. The caller must make sure that at + 3 is inside the view.
uint32_t Le32(std::string_view b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t Le16(std::string_view b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

void CheckWavHeader(std::string_view bytes) {
  // The audio library sizes its buffers from the header's own claims; check
  // every claim against the bytes actually there before it sees the file.
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    throw Bad("no RIFF/WAVE header");
  bool haveFmt = false, haveData = false;
  uint16_t tag = 0, channels = 0, bits = 0, align = 0;
  uint32_t rate = 0;
  uint64_t dataBytes = 0;
  // Walks the chunks after the 12-byte RIFF header. Each has a 4-byte id and a 4-byte size, so
  // fewer than 8 leftover bytes end the walk. The sizes are held in 64 bits and compared with what
  // is left before any body is read or skipped.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id = bytes.substr(at, 4);
    const uint64_t size = Le32(bytes, at + 4);
    const std::size_t body = at + 8;
    const uint64_t avail = bytes.size() - body;
    if (id == "fmt ") {
      if (size < 16 || size > avail) throw Bad("the format chunk is cut short");
      tag = Le16(bytes, body);
      channels = Le16(bytes, body + 2);
      rate = Le32(bytes, body + 4);
      align = Le16(bytes, body + 12);
      bits = Le16(bytes, body + 14);
      if (tag == 0xFFFE && size >= 26) tag = Le16(bytes, body + 24);  // the extensible format's sub-format
      haveFmt = true;
    } else if (id == "data") {
      if (!haveFmt) throw Bad("the sound data comes before its format");
      if (size > avail) throw Bad("the data chunk claims " + std::to_string(size) + " bytes but " + std::to_string(avail) + " follow");
      dataBytes = size;
      haveData = true;
      break;
    } else if (size > avail) {
      throw Bad("a chunk claims more bytes than the file holds");
    }
    // Chunks are padded to an even length and the size does not count the pad byte: a 5-byte body
    // moves on by 6.
    at = body + static_cast<std::size_t>(size) + (size & 1);
  }
  if (!haveFmt) throw Bad("no format chunk");
  if (!haveData) throw Bad("no data chunk");
  if (tag != 1 && tag != 3) throw Bad("encoding " + std::to_string(tag) + " is not PCM or float samples");
  if (channels < 1 || channels > kMaxWavChannels)
    throw Bad(std::to_string(channels) + " channels (1 to " + std::to_string(kMaxWavChannels) + " allowed)");
  if (rate < kMinWavRate || rate > kMaxWavRate)
    throw Bad("sample rate " + std::to_string(rate) + " Hz (" + std::to_string(kMinWavRate) + " to " +
              std::to_string(kMaxWavRate) + " allowed)");
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) throw Bad(std::to_string(bits) + "-bit samples");
  // One block is one sample for every channel, so 16-bit stereo must give 2 * 2 = 4. Passing this
  // test also means align is not zero, which the division below relies on.
  if (align != channels * (bits / 8)) throw Bad("the block size does not match the channels and sample size");
  if (dataBytes / align > static_cast<uint64_t>(kMaxWavSeconds) * rate) throw Bad("longer than ten minutes");
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string name) {
  // SDL takes the length as an int, so a larger view has to be refused before the cast below.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw Bad("too large");
  CheckWavHeader(bytes);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) throw Bad(SDL_GetError());
  SDL_AudioSpec spec{};
  Uint8* pcm = nullptr;
  Uint32 pcmBytes = 0;
  // The 1 makes SDL close rw whether or not loading succeeds. From here on pcm belongs to this
  // function and each way out must free it.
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
  // Output length at the mixer's rate, rounded to the nearest frame by adding half the divisor:
  // 100 frames at 44100 Hz are 108.84 frames at 48000 Hz, so 109 are kept.
  const std::size_t wantFrames =
      (inFrames * static_cast<std::size_t>(kMixRate) + static_cast<std::size_t>(spec.freq) / 2) / static_cast<std::size_t>(spec.freq);
  if (wantFrames > kMaxFrames || pcmBytes > static_cast<Uint32>(std::numeric_limits<int>::max())) {
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(pcm);
    throw Bad("longer than ten minutes");
  }
  // The padding is in the source format, where silence need not be zero bytes: unsigned 8-bit
  // samples rest at 0x80.
  const std::vector<Uint8> silence(kTailFrames * frameBytes, static_cast<Uint8>(spec.silence));
  const bool put = SDL_AudioStreamPut(stream, pcm, static_cast<int>(pcmBytes)) == 0 &&
                   SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 &&
                   SDL_AudioStreamFlush(stream) == 0;
  // The stream holds its own copy of the input by now, so pcm can go whether or not the calls
  // succeeded.
  SDL_FreeWAV(pcm);
  if (!put) {
    // Copied before the stream is freed, so that cleanup cannot change the message.
    std::string err = SDL_GetError();
    SDL_FreeAudioStream(stream);
    throw Bad(err);
  }
  Samples out(wantFrames * kMixChannels);
  // Asks for the wanted length only, which leaves the converted padding behind in the stream. If
  // SDL returns less, the resize below shortens the clip to the whole frames received.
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
  // Drops a trailing half frame, so 7 floats become 6 and left and right stay paired.
  interleavedStereo.resize(interleavedStereo.size() / kMixChannels * kMixChannels);
  auto clip = std::make_unique<AudioClip>();
  clip->samples_ = std::make_shared<const Samples>(std::move(interleavedStereo));
  clip->setName(std::move(name));
  return clip;
}

}  // namespace eng
