#pragma once
// Golden frames: PNG pictures a test renders and compares with the checked-in
// ones under tests/golden/. One comparison rule for every golden test, stated
// here once.
#include <cstdint>
#include <string>
#include <vector>

namespace golden {

// A channel may differ by this much (of 255) before its pixel counts as changed.
inline constexpr int kChannelTolerance = 3;
// A frame matches while at most this share of its pixels changed.
inline constexpr double kMaxChangedShare = 0.001;

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // rows top first, 3 bytes a pixel
  bool empty() const { return w == 0 || h == 0; }
};

// Empty on a missing or unreadable file.
Image LoadPng(const std::string& path);
// From RGBA rows (a screenshot); alpha is dropped: the screen never shows it.
Image FromRgba(int w, int h, const std::vector<uint8_t>& rgba);
// Written smallest (RGB, strongest compression), beside the target then renamed.
bool SavePng(const std::string& path, const Image& img);

struct Difference {
  bool sizeDiffers = false;
  long changed = 0;  // pixels with a channel beyond the tolerance
  long total = 0;
  int maxDelta = 0;  // largest channel difference seen
  double share() const { return total ? static_cast<double>(changed) / static_cast<double>(total) : 1.0; }
  bool matches() const { return !sizeDiffers && share() <= kMaxChangedShare; }
  // "1234 of 57600 pixels (2.14 %), largest channel difference 87"
  std::string Describe() const;
};

Difference Compare(const Image& expected, const Image& actual);
// The actual frame dimmed to grey, changed pixels in full red; for a reviewer.
Image DiffImage(const Image& expected, const Image& actual);

}  // namespace golden
