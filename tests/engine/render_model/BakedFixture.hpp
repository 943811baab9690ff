#pragma once
// A PNG worth baking: odd sides (mip levels repeat an edge), more rows than
// one block holds, and alpha that varies (premultiplication shows).
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cgtest {

inline std::string PatternPng(int w = 301, int h = 901) {
  std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<unsigned char>(x * 7 + y);
      p[1] = static_cast<unsigned char>(y * 3);
      p[2] = static_cast<unsigned char>((x ^ y) & 0xF0);
      p[3] = static_cast<unsigned char>(((x / 16 + y / 16) % 3) * 120);
    }
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<size_t>(size));
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

}  // namespace cgtest
