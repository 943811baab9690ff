#pragma once
// Reads back what a framebuffer shows, as RGBA8 rows from the top (the order
// image files use; GL's rows start at the bottom). Window and headless runs
// share it.
#include <cstdint>
#include <vector>

namespace eng {

// `framebuffer` 0 is the window's back buffer.
std::vector<uint8_t> ReadPixelsTopDown(unsigned framebuffer, int width, int height);

}  // namespace eng
