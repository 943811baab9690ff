/*
 * Copies a framebuffer's colour out of GL, then swaps rows in place to put the top one first; the
 * framebuffer stays bound for reading afterwards.
 */
#include "engine/platform/ReadPixels.hpp"

#include <cstring>

#include "engine/gl/Gl.hpp"

namespace eng {

std::vector<uint8_t> ReadPixelsTopDown(unsigned framebuffer, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // The window's framebuffer names its buffers front and back, while a framebuffer object has
  // numbered attachments.
  glReadBuffer(framebuffer == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Stops at the middle: with height 5, rows 0 and 4 and rows 1 and 3 change places, and row 2
  // stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = px.data() + static_cast<size_t>(y) * row;
    uint8_t* b = px.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return px;
}

}  // namespace eng
