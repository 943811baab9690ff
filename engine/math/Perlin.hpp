#pragma once
// Two-dimensional Perlin noise in about [0, 1], 0.5 at every lattice point
// (improved gradient noise over the reference permutation, eight gradients),
// so callers can use it as a plain weight. Deterministic: the same point
// gives the same value on every platform run.
//
// Inline: formations sample it once per point, and a call per sample costs a
// good share of the sample. Huge and non-finite coordinates take the
// out-of-line path; both paths give the same value wherever both apply.
#include <cmath>
#include <cstdint>

namespace eng::math {
namespace perlin_detail {

// The reference permutation.
inline constexpr uint8_t kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The permutation twice over, so that p[p[i] + j] never wraps.
struct Table {
  uint8_t p[512];
  constexpr Table() : p() {
    for (int i = 0; i < 512; ++i) p[i] = kPerm[i & 255];
  }
};
inline constexpr Table kTable;
// Eight gradients: the diagonals and the axes (a table: no branch per corner).
inline constexpr float kGrad[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

inline float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
inline float Lerp(float a, float b, float t) { return a + t * (b - a); }
inline float Grad(uint8_t h, float x, float y) { return kGrad[h & 7][0] * x + kGrad[h & 7][1] * y; }

// The noise once the lattice cell is known: (fx, fy) its corner, (xi, yi)
// the corner's permutation index, (x, y) the point.
[[gnu::always_inline]] inline float Blend(float x, float y, float fx, float fy, int xi, int yi) {
  x -= fx, y -= fy;
  const uint8_t* p = kTable.p;
  const int a = p[xi] + yi, b = p[xi + 1] + yi;
  const float u = Fade(x), v = Fade(y);
  float n = Lerp(Lerp(Grad(p[a], x, y), Grad(p[b], x - 1, y), u),
                 Lerp(Grad(p[a + 1], x, y - 1), Grad(p[b + 1], x - 1, y - 1), u), v);
  return n * 0.5f + 0.5f;
}

// Any float: non-finite input and beyond 2^30 (where floats are whole even
// numbers anyway, and an integer cast could overflow).
float PerlinNoiseAnywhere(float x, float y);

}  // namespace perlin_detail

[[gnu::always_inline]] inline float PerlinNoise(float x, float y) {
  // Below 2^30 one integer cast gives both the floor and the cell index
  // (cells repeat every 256). Only floats below 2^23 have a fraction, so the
  // step down to the cell below is exact.
  if (!(std::fabs(x) < 1073741824.0f && std::fabs(y) < 1073741824.0f)) return perlin_detail::PerlinNoiseAnywhere(x, y);
  int64_t ix = static_cast<int64_t>(x), iy = static_cast<int64_t>(y);
  ix -= static_cast<float>(ix) > x;
  iy -= static_cast<float>(iy) > y;
  return perlin_detail::Blend(x, y, static_cast<float>(ix), static_cast<float>(iy), static_cast<int>(ix & 255),
                              static_cast<int>(iy & 255));
}

}  // namespace eng::math
