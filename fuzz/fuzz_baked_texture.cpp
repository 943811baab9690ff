// Baked texture files: whatever the bytes, an accepted file's blocks cover
// its levels exactly and each decodes into its own size or is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/BakedTexture.hpp"
#include "engine/render/ImageDecode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto b = eng::BakedTexture::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.gputex");
    if (b->width() < 1 || b->height() < 1 || b->width() > eng::kMaxImageSide || b->height() > eng::kMaxImageSide)
      std::abort();
    std::vector<std::uint8_t> out;
    for (const auto& k : b->blocks()) {
      if (b->blockBytes(k) > eng::kBakedBlockBytes || static_cast<int>(k.level) >= b->levels()) std::abort();
      out.assign(b->blockBytes(k), 0);
      (void)b->Decode(k, out.data());
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
