// Writes a PNG at half its width and height, for the browser build, which
// ships its largest drawings this way (scripts/web-assets.py). Each 2x2 block
// is averaged weighted by alpha, so transparent texels lend no colour to the
// edges of a shape; the PNG is written with zlib at its best compression.
//
//   texhalve IN.png OUT.png
#include <stb/stb_image.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
unsigned char* CompressForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out || compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_COMPRESSION) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}
}  // namespace

// stb's writer, private to this program, with zlib as its compressor.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS CompressForPng
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: texhalve IN.png OUT.png\n");
    return 2;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* in = stbi_load(argv[1], &w, &h, &n, 4);
  if (!in) {
    std::fprintf(stderr, "texhalve: %s: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  const int ow = (w + 1) / 2, oh = (h + 1) / 2;
  std::vector<unsigned char> out(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4);
  for (int y = 0; y < oh; ++y) {
    for (int x = 0; x < ow; ++x) {
      unsigned sum[4] = {0, 0, 0, 0}, plain[3] = {0, 0, 0}, count = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int sx = x * 2 + dx < w ? x * 2 + dx : w - 1, sy = y * 2 + dy < h ? y * 2 + dy : h - 1;
          const unsigned char* p = in + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4;
          for (int c = 0; c < 3; ++c) {
            sum[c] += p[c] * unsigned{p[3]};
            plain[c] += p[c];
          }
          sum[3] += p[3];
          ++count;
        }
      }
      unsigned char* o = out.data() + (static_cast<size_t>(y) * static_cast<size_t>(ow) + static_cast<size_t>(x)) * 4;
      for (int c = 0; c < 3; ++c)
        o[c] = static_cast<unsigned char>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : (plain[c] + count / 2) / count);
      o[3] = static_cast<unsigned char>((sum[3] + count / 2) / count);
    }
  }
  stbi_image_free(in);
  if (!stbi_write_png(argv[2], ow, oh, 4, out.data(), ow * 4)) {
    std::fprintf(stderr, "texhalve: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
