/*
 * Loads, saves and compares pictures for the golden tests. LoadPng and FromRgba both give packed
 * 3-byte pixels, so Compare and DiffImage can walk two pictures of equal size with one index. Both
 * apply the same tolerance, so for equal sizes the red pixels are the ones Compare counts.
 */
#include "tests/app/golden/GoldenImage.hpp"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace golden {

Image LoadPng(const std::string& path) {
  Image img;
  int n = 0;
  // The 3 forces RGB whatever the file holds; n receives the file's own channel count and is not
  // needed.
  stbi_uc* d = stbi_load(path.c_str(), &img.w, &img.h, &n, 3);
  if (!d) return {};
  img.rgb.assign(d, d + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 3);
  stbi_image_free(d);
  return img;
}

Image FromRgba(int w, int h, const std::vector<uint8_t>& rgba) {
  Image img{w, h, {}};
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (rgba.size() < n * 4) return {};
  img.rgb.resize(n * 3);
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) img.rgb[i * 3 + c] = rgba[i * 4 + c];
  return img;
}

bool SavePng(const std::string& path, const Image& img) {
  if (img.empty()) return false;
  stbi_write_png_compression_level = 9;
  const std::string tmp = path + ".part";
  if (!stbi_write_png(tmp.c_str(), img.w, img.h, 3, img.rgb.data(), img.w * 3)) {
    std::remove(tmp.c_str());
    return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string Difference::Describe() const {
  if (sizeDiffers) return "the sizes differ";
  char text[160];
  std::snprintf(text, sizeof text, "%ld of %ld pixels (%.3f %%), largest channel difference %d", changed, total,
                share() * 100, maxDelta);
  return text;
}

Difference Compare(const Image& expected, const Image& actual) {
  Difference d;
  // A golden that failed to load is 0 x 0 and lands here, even against another empty picture.
  if (expected.w != actual.w || expected.h != actual.h || expected.empty()) {
    d.sizeDiffers = true;
    return d;
  }
  d.total = static_cast<long>(expected.w) * expected.h;
  for (long i = 0; i < d.total; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(int(expected.rgb[i * 3 + c]) - int(actual.rgb[i * 3 + c])));
    d.maxDelta = std::max(d.maxDelta, worst);
    // The worst channel decides, so a pixel counts once: a difference of 3 passes, 4 counts.
    if (worst > kChannelTolerance) ++d.changed;
  }
  return d;
}

Image DiffImage(const Image& expected, const Image& actual) {
  Image out = actual;
  const bool comparable = expected.w == actual.w && expected.h == actual.h;
  for (size_t i = 0; i + 2 < out.rgb.size(); i += 3) {
    int worst = 0;
    if (comparable)
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(expected.rgb[i + c]) - int(actual.rgb[i + c])));
    // A quarter of the mean plus 40: black gives 40, white 765 / 12 + 40 = 103, so grey never
    // looks like the red mark.
    const auto grey = static_cast<uint8_t>((actual.rgb[i] + actual.rgb[i + 1] + actual.rgb[i + 2]) / 12 + 40);
    const bool changed = !comparable || worst > kChannelTolerance;
    out.rgb[i] = changed ? 255 : grey;
    out.rgb[i + 1] = changed ? 0 : grey;
    out.rgb[i + 2] = changed ? 0 : grey;
  }
  return out;
}

}  // namespace golden
