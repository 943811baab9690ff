/*
 * Checks sound on its way from file to device: decoding WAV data into stereo float samples, mixing
 * voices into one buffer, computing the gain of a one-shot, and playing through a real backend.
 * The mixer tests feed constant samples, so the expected sums can be worked out by hand. The
 * source test swaps in a silent backend that records its plays, and the device test reads back the
 * file the driver wrote. The last test builds WAV bytes in memory, so that single header fields
 * can be given bad values.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numeric>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

using eng::AudioClip;
using eng::AudioMixer;
using eng::LogLevel;

namespace {

std::shared_ptr<const std::vector<float>> Constant(float v, std::size_t frames) {
  return std::make_shared<const std::vector<float>>(frames * 2, v);
}

std::vector<float> Mix(AudioMixer& m, std::size_t frames) {
  // The filler 99 shows up in the result if the mixer adds to the buffer or leaves part of it
  // unwritten, so silence has to be written as zeros.
  std::vector<float> out(frames * 2, 99.0f);
  m.Mix(out.data(), frames);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The voices give 0.25 and 0.5 x 0.5 = 0.25. Frames 1 to 3 hold both, 0.5, and frame 4 the longer
// one alone; its fifth and last frame opens the second buffer. These fractions are exact in
// binary, so the vectors can be compared for equality.
TEST(AudioMixer, OverlappingVoicesAddUpAndEndOnTheirOwn) {
  AudioMixer m;
  m.Play(Constant(0.25f, 3), 1.0f);
  m.Play(Constant(0.5f, 5), 0.5f);
  EXPECT_EQ(m.voiceCount(), 2u);
  auto first = Mix(m, 4);
  EXPECT_EQ(first, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f}));
  EXPECT_EQ(m.voiceCount(), 1u);  // the short one ended inside this buffer
  auto second = Mix(m, 2);
  EXPECT_EQ(second, (std::vector<float>{0.25f, 0.25f, 0, 0}));
  EXPECT_EQ(m.voiceCount(), 0u);
  EXPECT_EQ(Mix(m, 1), (std::vector<float>{0, 0}));
}

TEST(AudioMixer, ClipsLoudSumsAndSkipsSilentOrBrokenRequests) {
  AudioMixer m;
  m.Play(Constant(0.8f, 2), 1);
  m.Play(Constant(-0.9f, 1), 3);
  // Frame 1 sums to 0.8 - 2.7 = -1.9 and is cut to -1; in frame 2 the short voice has ended and
  // 0.8 passes unchanged. Both voices are then used up, so the count of zero below speaks for the
  // rejected requests alone.
  EXPECT_EQ(Mix(m, 2), (std::vector<float>{-1, -1, 0.8f, 0.8f}));
  m.Play(Constant(1, 4), 0);
  m.Play(Constant(1, 4), -1);
  m.Play(Constant(1, 4), NAN);
  m.Play(nullptr, 1);
  m.Play(Constant(1, 0), 1);
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(AudioMixer, TooManyVoicesCutTheOldest) {
  AudioMixer m;
  m.Play(Constant(1.0f / 64, 100), 1);  // the oldest, longest sound
  // This makes one voice more than the limit. Had the long sound survived, its 1/64 would raise
  // the first sample and still be heard in the second frame, which starts at out[2] because
  // samples are interleaved.
  for (std::size_t i = 0; i < AudioMixer::kMaxVoices; ++i) m.Play(Constant(1.0f / 1024, 1), 1);
  EXPECT_EQ(m.voiceCount(), AudioMixer::kMaxVoices);
  auto out = Mix(m, 2);
  EXPECT_FLOAT_EQ(out[0], AudioMixer::kMaxVoices / 1024.0f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST(AudioClip, WavFilesAreConvertedToTheMixFormat) {
  eng::Engine e;
  struct Case {
    const char* path;
    int channels, rate;
    double seconds;
  };
  for (const Case& c : {Case{"sounds/coin.wav", 1, 22050, 0.12}, Case{"sounds/hit.wav", 1, 11025, 0.08},
                        Case{"sounds/win.wav", 2, 32000, 0.15}}) {
    auto* clip = e.assets().Load<AudioClip>(c.path);
    ASSERT_NE(clip, nullptr) << c.path;
    EXPECT_EQ(clip->sourceChannels(), c.channels) << c.path;
    EXPECT_EQ(clip->sourceFrequency(), c.rate) << c.path;
    EXPECT_NEAR(clip->length(), c.seconds, 0.005) << c.path;
    EXPECT_EQ(clip->samples()->size(), clip->frames() * 2) << c.path;
    float peak = 0;
    for (float s : *clip->samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f) << c.path;
    EXPECT_LE(peak, 1.0f) << c.path;
  }
}

TEST(AudioClip, BrokenFilesAreLoggedAndNotLoaded) {
  eng::Engine e;
  eng::LogCapture log;
  const std::string wav = ReadFile(e.assets().fullPath("sounds/coin.wav"));
  ASSERT_GT(wav.size(), 44u);
  const std::string cases[] = {"", "RIFF", wav.substr(0, 30), "RIFF\x10\0\0\0WAVEjunk" + std::string(40, 'x'),
                               std::string(wav).replace(20, 2, "\x55\x00", 2)};  // unknown encoding
  for (const std::string& bytes : cases) {
    EXPECT_THROW(AudioClip::FromWav(bytes, "bad"), std::runtime_error);
  }
  EXPECT_EQ(e.assets().Load<AudioClip>("sounds/missing.wav"), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "sounds/missing.wav"), 1);
}

TEST(AudioSource, OneShotGainIsVolumeTimesScale) {
  eng::Engine e;
  eng::LogCapture log;
  auto& played = e.System<eng::AudioSystem>().UseSilent();
  auto* clip = e.assets().Add(AudioClip::FromSamples(std::vector<float>(960, 0.1f), "tone"));
  eng::SceneObject* o = e.CreateObject("Speaker");
  auto* source = o->AddComponent<eng::AudioSource>();
  source->volume = 0.5f;
  struct Case {
    float volume, scale;
    bool mute;
    float gain;
  };
  // Volume is clamped to 0..1 before the scale is applied, but the scale is not capped at 1:
  // volume 3 gives gain 1, while scale 2 gives 2. A NaN scale or a mute gives 0, and the play is
  // still recorded.
  for (const Case& c : {Case{0.5f, 0.5f, false, 0.25f}, Case{1, 2, false, 2}, Case{3, 1, false, 1},
                        Case{-1, 1, false, 0}, Case{1, NAN, false, 0}, Case{1, 1, true, 0}}) {
    played.Clear();
    source->volume = c.volume;
    source->mute = c.mute;
    source->PlayOneShot(clip, c.scale);
    ASSERT_EQ(played.plays().size(), 1u);
    EXPECT_EQ(played.plays()[0].gain, c.gain) << c.volume << " " << c.scale;
    EXPECT_EQ(played.plays()[0].clip, "tone");
    // 960 samples are 480 stereo frames, which last 0.01 s at 48000 frames per second.
    EXPECT_FLOAT_EQ(played.plays()[0].length, 0.01f);
  }
  played.Clear();
  source->PlayOneShot(nullptr);
  source->setEnabled(false);
  source->PlayOneShot(clip);
  EXPECT_TRUE(played.plays().empty());
  EXPECT_EQ(log.count(LogLevel::Warning, "null AudioClip"), 1);
  EXPECT_EQ(log.count(LogLevel::Warning, "disabled audio source"), 1);
}

// The real device path, through SDL's "disk" driver, which writes the mixed
// output to a file instead of a sound card.
TEST(SdlAudioBackend, MixesOneShotsIntoTheDevice) {
  std::string out = (std::filesystem::temp_directory_path() / ("cg-audio-" + std::to_string(::getpid()))).string();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::string why;
  // The variables are removed right after opening, before the possible skip, so that audio opened
  // later in this process does not pick up the disk driver.
  auto backend = eng::SdlAudioBackend::Open(why);
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  if (!backend) GTEST_SKIP() << "no SDL disk audio driver: " << why;
  EXPECT_EQ(backend->driver(), "disk");
  auto clip = AudioClip::FromSamples(std::vector<float>(2 * 4800, 0.5f), "tone");  // 0.1 s
  backend->PlayOneShot(*clip, 0.5f);
  backend->PlayOneShot(*clip, 0.5f);
  EXPECT_GE(backend->voiceCount(), 1u);
  clip.reset();  // the voices keep their samples
  for (int i = 0; i < 100 && backend->voiceCount() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(backend->voiceCount(), 0u);
  // Closing the device first ends its writing; reading earlier could miss samples still on their
  // way to the file.
  backend.reset();
  const std::string bytes = ReadFile(out);
  std::filesystem::remove(out);
  ASSERT_GE(bytes.size(), 4800 * 2 * sizeof(float));
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  // Each one-shot adds 0.5 x 0.5 over 4800 stereo frames, wherever it started.
  EXPECT_NEAR(std::accumulate(samples.begin(), samples.end(), 0.0), 2 * 0.25 * 9600, 1e-2);
}

namespace {
// A RIFF/WAVE file: one "fmt " chunk and one "data" chunk of `dataClaim` bytes
// (the header's claim) followed by `dataHave` real bytes.
std::string Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataClaim, uint32_t dataHave) {
  std::string s;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  s += "RIFF";
  // The RIFF size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the fmt chunk and 8
  // for the data header make 36.
  u32(36 + dataHave);
  s += "WAVEfmt ";
  u32(16);
  u16(tag);
  u16(channels);
  u32(rate);
  u32(rate * channels * (bits / 8u));
  u16(static_cast<uint16_t>(channels * (bits / 8u)));
  u16(bits);
  s += "data";
  u32(dataClaim);
  s += std::string(dataHave, '\0');
  return s;
}
}  // namespace

TEST(AudioClip, WavHeadersAreCheckedBeforeDecoding) {
  EXPECT_NO_THROW(AudioClip::FromWav(Wav(1, 1, 22050, 16, 400, 400), "ok"));
  struct Case {
    std::string bytes;
    const char* error;
  };
  // The last row has a well-formed header: 700000 one-byte samples at 1000 Hz last 700 s, over the
  // limit of 600 s.
  const Case cases[] = {
      // 417 bytes whose header asked the decoder for about 4 GB.
      {Wav(1, 2, 44100, 16, 0xFFFFFFF0u, 373), "the data chunk claims 4294967280 bytes but 373 follow"},
      {Wav(1, 0, 44100, 16, 4, 4), "0 channels"},
      {Wav(1, 200, 44100, 16, 400, 400), "200 channels"},
      {Wav(1, 1, 0, 16, 4, 4), "sample rate 0 Hz"},
      {Wav(1, 1, 4000000, 16, 4, 4), "sample rate 4000000 Hz"},
      {Wav(1, 1, 44100, 12, 4, 4), "12-bit samples"},
      {Wav(2, 1, 44100, 16, 4, 4), "encoding 2 is not PCM"},
      {Wav(1, 1, 1000, 8, 700000, 700000), "longer than ten minutes"},
  };
  for (const Case& c : cases) {
    // A try block rather than EXPECT_THROW, because the message has to be checked too; reaching
    // ADD_FAILURE means the bytes were accepted.
    try {
      AudioClip::FromWav(c.bytes, "bad");
      ADD_FAILURE() << c.error;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}
