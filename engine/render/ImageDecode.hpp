#pragma once
// The one way image files become pixels: textures now, model images later.
// Image files are untrusted (level packs, mods), so decoding accepts PNG and
// JPEG only (by their signatures), reads the header first and refuses, before
// any pixel memory is taken: 0 x 0, a side over kMaxImageSide, and anything
// that would take the decoded pixels of all live images past kImageBudgetBytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

inline constexpr int kMaxImageSide = 8192;
// Decoded RGBA bytes of every image alive at once (1 GiB: 16 images of 4096 x 4096).
inline constexpr std::size_t kImageBudgetBytes = std::size_t{1} << 30;

// A share of the image budget; given back when destroyed. Move-only.
class ImageBudgetShare {
 public:
  ImageBudgetShare() = default;
  ImageBudgetShare(ImageBudgetShare&& o) noexcept : bytes_(o.bytes_) { o.bytes_ = 0; }
  ImageBudgetShare& operator=(ImageBudgetShare&& o) noexcept;
  ImageBudgetShare(const ImageBudgetShare&) = delete;
  ImageBudgetShare& operator=(const ImageBudgetShare&) = delete;
  ~ImageBudgetShare();
  std::size_t bytes() const { return bytes_; }
  // Takes `bytes` from the budget, or returns false (and takes nothing).
  bool TryTake(std::size_t bytes);

 private:
  std::size_t bytes_ = 0;
};

// Decoded bytes held by live images now.
std::size_t ImageBytesInUse();

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 at the top
  ImageBudgetShare share;     // keep it as long as the pixels (or their copy) live
};

// True when `bytes` start with the PNG signature.
bool HasPngSignature(std::string_view bytes);
// True when `bytes` start with a JPEG start-of-image marker.
bool HasJpegSignature(std::string_view bytes);
// Either of the two: a file DecodeImage may read.
inline bool HasImageSignature(std::string_view bytes) { return HasPngSignature(bytes) || HasJpegSignature(bytes); }
// The width and height in a PNG or JPEG header, without decoding; false when
// the header cannot be read.
bool ReadImageSize(std::string_view bytes, int* width, int* height);
// Decodes a PNG or JPEG file's bytes to RGBA8; throws std::runtime_error
// starting with "cannot read image 'NAME': " and saying what is wrong.
DecodedImage DecodeImage(std::string_view bytes, const std::string& name);

}  // namespace eng
