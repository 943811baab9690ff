// The sRGB curve the 3D path converts stored colours with.
#include <gtest/gtest.h>

#include "engine/math/Color.hpp"

using namespace eng;

namespace {

TEST(ColorSpace, TheSrgbCurveAtKnownPointsAndBack) {
  struct Case {
    float encoded, linear;
  } cases[] = {{0, 0}, {1, 1}, {0.5f, 0.214041f}, {0.04045f, 0.0031308f}, {0.01f, 0.01f / 12.92f}, {0.8f, 0.603827f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_NEAR(SrgbToLinear(c.encoded), c.linear, 1e-6);
    EXPECT_NEAR(LinearToSrgb(c.linear), c.encoded, 1e-5);
  }
  EXPECT_EQ(LinearToSrgb(1.0f), 1.0f);  // white stays exactly white
  for (int i = 0; i <= 255; ++i) {
    float v = i / 255.0f;
    EXPECT_NEAR(LinearToSrgb(SrgbToLinear(v)), v, 2e-6) << i;
  }
  const Color c = SrgbToLinear(Color{0.5f, 1, 0, 0.5f});
  EXPECT_NEAR(c.r, 0.214041f, 1e-6);
  EXPECT_EQ(c.a, 0.5f);  // alpha is linear either way
}

}  // namespace
