// JPEG files through the one image decoder: whatever the bytes, a decoded
// image is within the limits and the budget is whole again once it is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/render/ImageDecode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t before = eng::ImageBytesInUse();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Only the JPEG path: other bytes are the PNG target's.
  if (!eng::HasJpegSignature(bytes)) return 0;
  try {
    eng::DecodedImage img = eng::DecodeImage(bytes, "fuzz.jpg");
    int w = 0, h = 0;
    if (!eng::ReadImageSize(bytes, &w, &h) || w != img.width || h != img.height) std::abort();
    if (img.width < 1 || img.height < 1 || img.width > eng::kMaxImageSide || img.height > eng::kMaxImageSide ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
      std::abort();
  } catch (const std::runtime_error&) {
  }
  if (eng::ImageBytesInUse() != before) std::abort();
  return 0;
}
