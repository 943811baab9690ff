// Animation clip files, then sampling every track of an accepted clip.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto clip = eng::AnimationClip::FromJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<float> out;
    for (const auto& t : clip->data.tracks) {
      out.resize(static_cast<std::size_t>(t.width()));  // weights tracks are as wide as their values say
      for (float at : {-1.0f, 0.0f, 0.5f, clip->data.length, 1e9f}) t.Sample(at, out.data());
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
