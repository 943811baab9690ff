/*
 * Turns PNG bytes into RGBA8 pixels while keeping one process-wide count of decoded bytes.
 * DecodeImage checks the signature and the header first, reserves the decoded size through an
 * ImageBudgetShare, and only then allocates and decodes. The share travels inside the returned
 * image, and its destructor lowers the count again.
 */
#include "engine/render/ImageDecode.hpp"

#include <spng.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace eng {

namespace {

// Raised by TryTake and lowered by a share's move assignment or destructor; atomic so shares on
// different threads can change it without a lock.
std::atomic<std::size_t> inUse{0};

// Chunks other than the image data are small; a text chunk of hundreds of
// megabytes is an attack, not a picture.
constexpr std::size_t kMaxChunkBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t{64} << 20;

struct CtxFree {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

}  // namespace

ImageBudgetShare& ImageBudgetShare::operator=(ImageBudgetShare&& o) noexcept {
  // Self-assignment must do nothing, or the share would give back bytes it still holds. Otherwise
  // the old bytes go back first, and the source is zeroed so its destructor subtracts nothing.
  if (this != &o) {
    inUse.fetch_sub(bytes_);
    bytes_ = o.bytes_;
    o.bytes_ = 0;
  }
  return *this;
}

ImageBudgetShare::~ImageBudgetShare() { inUse.fetch_sub(bytes_); }

bool ImageBudgetShare::TryTake(std::size_t bytes) {
  std::size_t now = inUse.load();
  do {
    // Testing bytes alone first keeps the subtraction from wrapping. With a 1 GiB budget, four
    // 8192 x 8192 images of 256 MiB each fit and a fifth is refused.
    if (bytes > kImageBudgetBytes || now > kImageBudgetBytes - bytes) return false;
  } while (!inUse.compare_exchange_weak(now, now + bytes));
  bytes_ += bytes;
  return true;
}

std::size_t ImageBytesInUse() { return inUse.load(); }

bool HasPngSignature(std::string_view bytes) {
  static constexpr unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof kSig) return false;
  for (std::size_t i = 0; i < sizeof kSig; ++i)
    if (static_cast<unsigned char>(bytes[i]) != kSig[i]) return false;
  return true;
}

DecodedImage DecodeImage(std::string_view bytes, const std::string& name) {
  auto fail = [&](const std::string& why) { return std::runtime_error("cannot read image '" + name + "': " + why); };
  if (!HasPngSignature(bytes)) throw fail("not a PNG file (images must be PNG)");
  std::unique_ptr<spng_ctx, CtxFree> ctx(spng_ctx_new(0));
  if (!ctx) throw fail("out of memory");
  auto check = [&](int rc) {
    if (rc != 0) throw fail(spng_strerror(rc));
  };
  check(spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide));
  check(spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes));
  check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));
  spng_ihdr ihdr{};
  if (int rc = spng_get_ihdr(ctx.get(), &ihdr); rc != 0) {
    if (rc == SPNG_EWIDTH || rc == SPNG_EHEIGHT || rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT)
      throw fail("the image is larger than " + std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide) +
                 " pixels, or has a side of 0");
    throw fail(spng_strerror(rc));
  }
  if (ihdr.width == 0 || ihdr.height == 0) throw fail("the image has no pixels (0 x 0)");
  if (ihdr.width > static_cast<uint32_t>(kMaxImageSide) || ihdr.height > static_cast<uint32_t>(kMaxImageSide))
    throw fail(std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height) + " pixels is more than the limit of " +
               std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide));
  std::size_t size = 0;
  check(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size));
  DecodedImage out;
  // Reserved before the resize, so a refused image takes no pixel memory. If a later step throws,
  // the destructor of out returns the share.
  if (!out.share.TryTake(size))
    throw fail("decoding it would take the images in memory past the budget of " +
               std::to_string(kImageBudgetBytes >> 20) + " MiB (" + std::to_string(ImageBytesInUse() >> 20) +
               " MiB in use)");
  out.rgba.resize(size);
  check(spng_decode_image(ctx.get(), out.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
  out.width = static_cast<int>(ihdr.width);
  out.height = static_cast<int>(ihdr.height);
  return out;
}

}  // namespace eng
