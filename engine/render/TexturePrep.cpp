/*
 * Turns file-order RGBA pixels into premultiplied, bottom-up rows and shrinks a level by half for
 * the mip chain. Both PrepareRows forms rest on PremultiplyRow, and MipLevelCount and HalveLevel
 * both take their sizes from MipSide, so level counts and level sizes agree.
 */
#include "engine/render/TexturePrep.hpp"

#include <algorithm>
#include <vector>

namespace eng {

void PremultiplyRow(const uint8_t* s, uint8_t* d, int w) {
  for (int x = 0; x < w; ++x, s += 4, d += 4) {
    unsigned a = s[3];
    // Adding 127 rounds to the nearest value: 255 at alpha 128 gives 32767 / 255 = 128, and alpha
    // 255 leaves a colour unchanged.
    d[0] = static_cast<uint8_t>((s[0] * a + 127) / 255);
    d[1] = static_cast<uint8_t>((s[1] * a + 127) / 255);
    d[2] = static_cast<uint8_t>((s[2] * a + 127) / 255);
    d[3] = static_cast<uint8_t>(a);
  }
}

void PrepareRows(const uint8_t* src, int w, int h, uint8_t* dst) {
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) PremultiplyRow(src + static_cast<size_t>(y) * row, dst + static_cast<size_t>(h - 1 - y) * row, w);
}

void PrepareRowsInPlace(uint8_t* px, int w, int h) {
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> top(row);
  for (int y = 0, z = h - 1; y <= z; ++y, --z) {
    uint8_t* a = px + static_cast<size_t>(y) * row;
    uint8_t* b = px + static_cast<size_t>(z) * row;
    // Row `a` is overwritten next, so its original is saved for `b`. In an odd height the middle
    // row meets itself and is premultiplied just once.
    std::copy(a, a + row, top.begin());
    PremultiplyRow(b, a, w);
    if (y != z) PremultiplyRow(top.data(), b, w);
  }
}

int MipLevelCount(int w, int h) {
  // A 5 x 3 image goes 5 x 3, 2 x 1, 1 x 1, so the count is 3.
  int n = 1;
  while (w > 1 || h > 1) w = MipSide(w, 1), h = MipSide(h, 1), ++n;
  return n;
}

void HalveLevel(const uint8_t* src, int w, int h, uint8_t* dst) {
  const int nw = MipSide(w, 1), nh = MipSide(h, 1);
  for (int y = 0; y < nh; ++y) {
    // The clamp keeps a side of 1 inside the image: a level one row high reads row 0 twice.
    const uint8_t* r0 = src + static_cast<size_t>(std::min(2 * y, h - 1)) * static_cast<size_t>(w) * 4;
    const uint8_t* r1 = src + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w) * 4;
    uint8_t* d = dst + static_cast<size_t>(y) * static_cast<size_t>(nw) * 4;
    for (int x = 0; x < nw; ++x) {
      int x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
      for (int c = 0; c < 4; ++c)
        d[x * 4 + c] = static_cast<uint8_t>((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
    }
  }
}

}  // namespace eng
