/*
 * Checks UI image geometry by measuring the triangles that BuildImageMesh produces instead of
 * comparing vertex lists, so the way a shape is split does not matter. Area tells how much is
 * drawn and Covers where it lies; both are needed, since the right amount could be the wrong half.
 * The other tests call the fill setter, FitAspect and DecodeUtf8 directly with small inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/DrawGeometry.hpp"
#include "engine/ui/GlyphAtlas.hpp"
#include "engine/ui/Image.hpp"

using namespace eng;

namespace {

// Adds up absolute areas, so winding does not matter, but overlapping triangles count twice and
// make the sum too large.
float Area(const LocalMesh& m) {
  float a = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vector2 p = m.verts[m.indices[i]].pos, q = m.verts[m.indices[i + 1]].pos, r = m.verts[m.indices[i + 2]].pos;
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

// Only a mix of signs rejects a point, so either winding works and a point on an edge counts as
// covered.
bool Covers(const LocalMesh& m, Vector2 pt) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vector2 a = m.verts[m.indices[i]].pos, b = m.verts[m.indices[i + 1]].pos, c = m.verts[m.indices[i + 2]].pos;
    auto side = [](Vector2 p, Vector2 q, Vector2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    float d1 = side(a, b, pt), d2 = side(b, c, pt), d3 = side(c, a, pt);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

TEST(ImageFill, FilledImagesDrawTheirShare) {
  struct Case {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vector2 inside, outside;  // points of the 100 x 100 rectangle centred at 0
  };
  using M = Image::FillMethod;
  // Clockwise from the bottom, the first quarter is the lower left one, so (-30, -30) is drawn and
  // (30, -30) is not.
  const Case cases[] = {
      {"horizontal from the left", M::Horizontal, 0, true, 0.5f, {-25, 0}, {25, 0}},
      {"horizontal from the right", M::Horizontal, 1, true, 0.25f, {40, 0}, {0, 0}},
      {"vertical from the bottom", M::Vertical, 0, true, 0.3f, {0, -40}, {0, 0}},
      {"radial from the bottom, clockwise", M::Radial360, 0, true, 0.25f, {-30, -30}, {30, -30}},
      {"radial from the top, anticlockwise", M::Radial360, 2, false, 0.25f, {-30, 30}, {30, 30}},
      {"radial three quarters", M::Radial360, 0, true, 0.75f, {30, 30}, {30, -30}},
      {"radial 90 from the lower left", M::Radial90, 0, true, 0.5f, {10, 40}, {40, 10}},
  };
  Rect r{-50, -50, 100, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img;
    img.imageType = Image::Type::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.setFillAmount(c.amount);
    LocalMesh m;
    BuildImageMesh(img, r, {0, 0, 1, 1}, m);
    // Area follows the amount for straight fills and for whole quarters about the centre, but not
    // for a sweep about a corner: 22.5 of 90 degrees would cover about 0.207 of the square.
    if (c.method != M::Radial90) {
      EXPECT_NEAR(Area(m), 10000 * c.amount, 1);
    }
    EXPECT_TRUE(Covers(m, c.inside));
    EXPECT_FALSE(Covers(m, c.outside));
    for (auto& v : m.verts) {  // texture coordinates follow positions
      EXPECT_NEAR(v.uv.x, (v.pos.x + 50) / 100, 1e-4);
      EXPECT_NEAR(v.uv.y, (v.pos.y + 50) / 100, 1e-4);
    }
  }
}

TEST(ImageFill, FillAmountStaysInRangeAndSimpleImagesIgnoreIt) {
  Image img;
  // NaN has to end at 0 as well; its comparisons are false, so a plain clamp would let it through.
  for (auto [in, out] : {std::pair{-1.0f, 0.0f}, {2.0f, 1.0f}, {std::nanf(""), 0.0f}, {0.4f, 0.4f}}) {
    img.setFillAmount(in);
    EXPECT_FLOAT_EQ(img.fillAmount(), out);
  }
  LocalMesh m;
  img.setFillAmount(0);
  BuildImageMesh(img, {0, 0, 10, 10}, {0, 0, 1, 1}, m);
  EXPECT_NEAR(Area(m), 100, 1e-3);
  // Emptied so that the last check sees just what the filled image adds.
  m.clear();
  img.imageType = Image::Type::Filled;
  BuildImageMesh(img, {0, 0, 10, 10}, {0, 0, 1, 1}, m);
  EXPECT_TRUE(m.indices.empty());
}

TEST(ImageFill, PreserveAspectFitsInsideAboutThePivot) {
  // The largest square in 100 x 50 is 50 x 50. The pivot splits the spare width of 50 into 25 on
  // each side, so x goes from -50 to -25.
  Rect fitted = FitAspect({-50, -25, 100, 50}, 1.0f, {0.5f, 0.5f});
  EXPECT_FLOAT_EQ(fitted.width, 50);
  EXPECT_FLOAT_EQ(fitted.x, -25);
  EXPECT_FLOAT_EQ(fitted.y, -25);
}

TEST(GlyphText, DecodesUtf8AndReplacesBadBytes) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9z"), (std::vector<uint32_t>{'a', 0xE9, 'z'}));
  EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), (std::vector<uint32_t>{0x20AC}));
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));              // cut short
  EXPECT_EQ(DecodeUtf8("\xFFx"), (std::vector<uint32_t>{0xFFFD, 'x'}));        // not a lead byte
  // A broken sequence uses up only its lead byte, so the bracket survives, and the lone
  // continuation byte after it is replaced separately.
  EXPECT_EQ(DecodeUtf8("\xE2(\xA1"), (std::vector<uint32_t>{0xFFFD, '(', 0xFFFD}));
}

}  // namespace
