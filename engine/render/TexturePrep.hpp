#pragma once
// Pixels as the GPU takes them: alpha premultiplied, rows bottom-up (files
// start at the top, GL at the bottom) and the mip chain, each level the 2 x 2
// average of the one above. One definition for the upload and for the
// build-time bake, so a baked texture draws exactly as its PNG would.
#include <cstddef>
#include <cstdint>

namespace eng {

void PremultiplyRow(const uint8_t* src, uint8_t* dst, int w);
// Premultiplies w x h RGBA pixels from `src` into `dst`, turning the rows over.
void PrepareRows(const uint8_t* src, int w, int h, uint8_t* dst);
// The same in place: no second buffer the size of the image.
void PrepareRowsInPlace(uint8_t* px, int w, int h);

inline int MipSide(int side, int level) {
  for (int i = 0; i < level && side > 1; ++i) side /= 2;
  return side < 1 ? 1 : side;
}
// Levels of a full chain down to 1 x 1, level 0 included.
int MipLevelCount(int w, int h);
// The next level of a w x h level: MipSide(w, 1) x MipSide(h, 1) pixels into
// `dst` (odd sizes repeat their last row or column).
void HalveLevel(const uint8_t* src, int w, int h, uint8_t* dst);

}  // namespace eng
