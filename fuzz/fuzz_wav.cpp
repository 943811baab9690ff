// Sound files: header checks, then decoding and conversion to the mix format.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "engine/audio/AudioClip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)eng::AudioClip::FromWav(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
