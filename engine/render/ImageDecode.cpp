/*
 * Decodes PNG files with libspng and JPEG files with libjpeg into RGBA8 pixels, under limits on
 * side length and on total memory. DecodeImage picks the decoder by signature; both paths read the
 * header, check the size, take a share of the budget and only then allocate and decode. The share
 * travels inside the DecodedImage, so the shared counter falls again when the image, or an
 * unfinished decode, is destroyed. JPEG work runs in two stages because libjpeg reports errors by
 * a long jump.
 */
#include "engine/render/ImageDecode.hpp"

#include <spng.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE
#include <cstring>
#include <memory>
#include <stdexcept>

#include <jpeglib.h>

namespace eng {

namespace {

// The sum of all live ImageBudgetShare objects, in bytes. TryTake adds to it; the destructor and
// move assignment subtract. It is atomic so that threads can decode at the same time.
std::atomic<std::size_t> inUse{0};

// Chunks other than the image data are small; a text chunk of hundreds of
// megabytes is an attack, not a picture.
constexpr std::size_t kMaxChunkBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t{64} << 20;

// Lets unique_ptr free the context on every way out of DecodeImage, thrown errors included.
struct CtxFree {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the setjmp of the stage running. The stages below hold only
// trivially destructible locals, so the jump skips no destructor.
struct JpegJob {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr mgr{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  jpeg_progress_mgr progress{};
  // Set once libjpeg has created the decompressor, so the destructor does not destroy one that was
  // never made.
  bool created = false;
  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Progressive files may hold any number of scans, each a pass over the whole
// image: a small file would otherwise keep the decoder busy for minutes.
constexpr int kMaxJpegScans = 256;
// The decoder's own working memory (a progressive image keeps all its
// coefficients: 2 bytes per sample).
constexpr long kMaxJpegWorkBytes = long{512} << 20;

void JpegErrorExit(j_common_ptr c) {
  // The error manager is a member of JpegJob, so stepping back by its offset from c->err gives the
  // job that owns it. This holds only while cinfo.err points at job.mgr.
  auto* job = reinterpret_cast<JpegJob*>(reinterpret_cast<char*>(c->err) - offsetof(JpegJob, mgr));
  c->err->format_message(c, job->message);
  std::longjmp(job->jump, 1);
}
// Silences libjpeg's default, which prints messages to stderr.
void JpegNoOutput(j_common_ptr) {}
void JpegProgress(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  // Scans are numbered from 1, so the 256th still passes and the 257th stops the decode. The jump
  // lands in whichever stage is running, just as for libjpeg's own errors.
  if (c->is_decompressor && d->input_scan_number > kMaxJpegScans) {
    auto* job = reinterpret_cast<JpegJob*>(reinterpret_cast<char*>(c->err) - offsetof(JpegJob, mgr));
    std::snprintf(job->message, sizeof job->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(job->jump, 1);
  }
}

// Stage 1: the header, and the output format chosen. False with job.message.
bool JpegReadHeader(JpegJob& job, const unsigned char* data, std::size_t size) {
  job.cinfo.err = jpeg_std_error(&job.mgr);
  job.mgr.error_exit = JpegErrorExit;
  job.mgr.output_message = JpegNoOutput;
  // Must come before the first libjpeg call that can fail, and after the error manager is in
  // place. A jump buffer is valid only while the function that called setjmp is still running,
  // which is why each stage sets its own.
  if (setjmp(job.jump)) return false;
  jpeg_create_decompress(&job.cinfo);
  job.created = true;
  // The memory manager exists only after jpeg_create_decompress, which also clears the rest of
  // cinfo. The memory limit and the progress hook must therefore be set after it.
  job.cinfo.mem->max_memory_to_use = kMaxJpegWorkBytes;
  job.progress.progress_monitor = JpegProgress;
  job.cinfo.progress = &job.progress;
  jpeg_mem_src(&job.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&job.cinfo, TRUE);
  if (job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK) {
    std::snprintf(job.message, sizeof job.message, "CMYK JPEG images are not supported");
    return false;
  }
  // A libjpeg-turbo colour space: it writes four bytes a pixel with opaque alpha, so rows go
  // straight into the RGBA buffer.
  job.cinfo.out_color_space = JCS_EXT_RGBA;
  return true;
}

// Stage 2: the pixels, into `rgba` (width * height * 4 bytes).
bool JpegReadPixels(JpegJob& job, uint8_t* rgba) {
  // Replaces the jump target of stage 1, whose stack frame is gone.
  if (setjmp(job.jump)) return false;
  jpeg_start_decompress(&job.cinfo);
  const std::size_t row = std::size_t{job.cinfo.output_width} * 4;
  while (job.cinfo.output_scanline < job.cinfo.output_height) {
    // libjpeg advances output_scanline by the rows it delivered, so it gives the place of the next
    // row. At width 100 a row is 400 bytes, and row 3 starts at byte 1200.
    JSAMPROW at = rgba + row * job.cinfo.output_scanline;
    jpeg_read_scanlines(&job.cinfo, &at, 1);
  }
  jpeg_finish_decompress(&job.cinfo);
  return true;
}

std::runtime_error SizeRefusal(const std::string& name, uint64_t w, uint64_t h) {
  if (w == 0 || h == 0) return std::runtime_error("cannot read image '" + name + "': the image has no pixels (0 x 0)");
  return std::runtime_error("cannot read image '" + name + "': " + std::to_string(w) + " x " + std::to_string(h) +
                            " pixels is more than the limit of " + std::to_string(kMaxImageSide) + " x " +
                            std::to_string(kMaxImageSide));
}

std::runtime_error BudgetRefusal(const std::string& name) {
  return std::runtime_error("cannot read image '" + name +
                            "': decoding it would take the images in memory past the budget of " +
                            std::to_string(kImageBudgetBytes >> 20) + " MiB (" +
                            std::to_string(ImageBytesInUse() >> 20) + " MiB in use)");
}

DecodedImage DecodeJpeg(std::string_view bytes, const std::string& name) {
  JpegJob job;
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (!JpegReadHeader(job, data, bytes.size())) throw std::runtime_error("cannot read image '" + name + "': " + job.message);
  const uint64_t w = job.cinfo.image_width, h = job.cinfo.image_height;
  if (w == 0 || h == 0 || w > uint64_t(kMaxImageSide) || h > uint64_t(kMaxImageSide)) throw SizeRefusal(name, w, h);
  DecodedImage out;
  // Both sides are at most 8192 here, so the product is at most 268435456 bytes (256 MiB).
  const std::size_t size = static_cast<std::size_t>(w * h * 4);
  // The share is taken before the allocation, so a refused image costs no pixel memory. If a later
  // step throws, destroying `out` gives the share back.
  if (!out.share.TryTake(size)) throw BudgetRefusal(name);
  out.rgba.resize(size);
  if (!JpegReadPixels(job, out.rgba.data())) throw std::runtime_error("cannot read image '" + name + "': " + job.message);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  return out;
}

}  // namespace

// Gives back what this share held and takes over the other's bytes. The total does not change for
// the bytes that move, and zeroing the source keeps its destructor from subtracting them again.
ImageBudgetShare& ImageBudgetShare::operator=(ImageBudgetShare&& o) noexcept {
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
    // Testing `bytes` against the whole budget first keeps the subtraction from wrapping below
    // zero. Four images of 256 MiB fill the 1024 MiB; for a fifth, 1024 is more than 1024 - 256 =
    // 768 and it is refused.
    if (bytes > kImageBudgetBytes || now > kImageBudgetBytes - bytes) return false;
  } while (!inUse.compare_exchange_weak(now, now + bytes));
  // Adds to what is already held, so one share can take several times and gives it all back at
  // once.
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

bool HasJpegSignature(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// Does not apply kMaxImageSide, so a size returned here may still be refused by DecodeImage. The
// outputs are written only on success.
bool ReadImageSize(std::string_view bytes, int* width, int* height) {
  uint64_t w = 0, h = 0;
  if (HasPngSignature(bytes)) {
    // IHDR: width and height, big-endian, at bytes 16 and 20.
    if (bytes.size() < 24) return false;
    // Bytes 00 00 02 00 give 2 << 8 = 512. Going through unsigned char keeps bytes of 0x80 and
    // above from being sign-extended.
    auto be32 = [&](std::size_t at) {
      auto b = [&](std::size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
      return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    };
    w = be32(16), h = be32(20);
  } else if (HasJpegSignature(bytes)) {
    // Uses the same header stage as decoding, so a CMYK file gives false here too.
    JpegJob job;
    if (!JpegReadHeader(job, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) return false;
    w = job.cinfo.image_width, h = job.cinfo.image_height;
  } else {
    return false;
  }
  // Larger values would not fit the int outputs.
  if (w > 0x7fffffff || h > 0x7fffffff) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

DecodedImage DecodeImage(std::string_view bytes, const std::string& name) {
  auto fail = [&](const std::string& why) { return std::runtime_error("cannot read image '" + name + "': " + why); };
  if (HasJpegSignature(bytes)) return DecodeJpeg(bytes, name);
  if (!HasPngSignature(bytes)) throw fail("not a PNG or JPEG file (images must be PNG or JPEG)");
  std::unique_ptr<spng_ctx, CtxFree> ctx(spng_ctx_new(0));
  if (!ctx) throw fail("out of memory");
  auto check = [&](int rc) {
    if (rc != 0) throw fail(spng_strerror(rc));
  };
  // Limits and the input buffer are set before the header is read, so they govern all the parsing
  // that follows.
  check(spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide));
  check(spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes));
  check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));
  spng_ihdr ihdr{};
  if (int rc = spng_get_ihdr(ctx.get(), &ihdr); rc != 0) {
    // Size errors get a message that names the limit, in place of libspng's own wording.
    if (rc == SPNG_EWIDTH || rc == SPNG_EHEIGHT || rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT)
      throw fail("the image is larger than " + std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide) +
                 " pixels, or has a side of 0");
    throw fail(spng_strerror(rc));
  }
  if (ihdr.width == 0 || ihdr.height == 0 || ihdr.width > static_cast<uint32_t>(kMaxImageSide) ||
      ihdr.height > static_cast<uint32_t>(kMaxImageSide))
    throw SizeRefusal(name, ihdr.width, ihdr.height);
  std::size_t size = 0;
  check(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size));
  DecodedImage out;
  if (!out.share.TryTake(size)) throw BudgetRefusal(name);
  out.rgba.resize(size);
  // SPNG_DECODE_TRNS applies a tRNS chunk, so transparency stored outside the pixels ends up in
  // the alpha bytes.
  check(spng_decode_image(ctx.get(), out.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
  out.width = static_cast<int>(ihdr.width);
  out.height = static_cast<int>(ihdr.height);
  return out;
}

}  // namespace eng
