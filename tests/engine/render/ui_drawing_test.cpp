/*
 * Draws canvases through the real renderer and reads single pixels back to check order over the
 * world, radial fill, text layout and the fallback for a broken font. Tests build a canvas, hang
 * graphics on it by pixel rectangle, call Draw and then sample the frame. Text is judged by
 * counting dark pixels on a white background, so those tests need a white camera and black text.
 * Components are changed between draws, and each check sees only the state of the latest Draw.
 */
#include <fstream>
#include <iterator>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/ui/Text.hpp"
#include "tests/engine/render/RenderFixture.hpp"

using namespace eng;
using cgtest::Near;
using cgtest::Rgba;

namespace {

class UiDrawing : public cgtest::RenderTest {
 protected:
  Canvas* MakeCanvas(int order = 0) {
    auto* o = engine->CreateObject("Canvas");
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
  }
  template <class G>
  G* AddGraphic(Canvas* c, Rect r, Color col) {  // r: lower-left corner and size in pixels
    auto* o = engine->CreateObject("G", &c->transform());
    auto* rt = o->AddComponent<RectTransform>();
    // With both anchors on one point sizeDelta is the full size, and the zero pivot makes the
    // anchored position the lower-left corner.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->sizeDelta = r.size();
    rt->setAnchoredPosition(r.position());
    auto* g = o->AddComponent<G>();
    g->color = col;
    return g;
  }
  // Counts by the red channel alone. The right and top edges are excluded, so rectangles that
  // touch share no pixel.
  int DarkPixels(Rect r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        if (Pixel(x, y).r < 100) ++n;
    return n;
  }
};

TEST_F(UiDrawing, ImagesDrawOverTheWorldInCanvasOrder) {
  MakeCamera(Color::black());
  AddSprite("World", MakeSprite(SolidTexture(Color::red()), 10), {0, 0, 0}, "UI", 1000);
  // The higher canvas is created first, so drawing in creation order would give blue at (45, 45)
  // and fail.
  Canvas* top = MakeCanvas(5);
  Canvas* below = MakeCanvas(1);
  AddGraphic<Image>(top, {10, 10, 40, 40}, Color::green());
  AddGraphic<Image>(below, {30, 30, 40, 40}, Color::blue());
  Draw();
  EXPECT_TRUE(Near(Pixel(20, 20), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(45, 45), {0, 255, 0, 255}));   // the higher canvas covers the lower one
  EXPECT_TRUE(Near(Pixel(60, 60), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(150, 80), {255, 0, 0, 255}));  // the world sprite elsewhere
}

TEST_F(UiDrawing, RadialFillShowsOnlyItsShare) {
  MakeCamera(Color::black());
  Canvas* c = MakeCanvas();
  // The centre is at (100, 50). A quarter turn clockwise from the top fills x 100 to 150, y 50 to
  // 100, and the three samples lie in three different quarters.
  auto* img = AddGraphic<Image>(c, {50, 0, 100, 100}, Color::white());
  img->imageType = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Radial360;
  img->fillOrigin = Image::Origin360Top;
  img->fillClockwise = true;
  img->setFillAmount(0.25f);
  Draw();
  EXPECT_TRUE(Near(Pixel(120, 80), {255, 255, 255, 255}));  // upper right quarter
  EXPECT_TRUE(Near(Pixel(80, 80), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(120, 20), {0, 0, 0, 255}));
}

TEST_F(UiDrawing, TextRendersItsGlyphsInsideItsRectangle) {
  MakeCamera(Color::white());
  ASSERT_TRUE(Font::Default()) << "DejaVu Sans is missing";
  Canvas* c = MakeCanvas();
  auto* t = AddGraphic<Text>(c, {20, 20, 160, 60}, Color::black());
  t->fontSize = 40;
  t->alignment = TextAnchor::MiddleCenter;
  t->text = "";
  Draw();
  // Empty text leaves no ink, so the later counts come from glyphs alone.
  EXPECT_EQ(DarkPixels({0, 0, kW, kH}), 0);
  t->text = "Hi!";
  Draw();
  int inside = DarkPixels({20, 20, 160, 60});
  EXPECT_GT(inside, 150);                         // three glyphs' worth of ink
  EXPECT_EQ(DarkPixels({0, 0, kW, kH}), inside);  // and none outside the rectangle
  // Centred: ink on both sides of the middle, not at the rectangle's edges.
  EXPECT_GT(DarkPixels({70, 20, 30, 60}), 0);
  EXPECT_GT(DarkPixels({100, 20, 30, 60}), 0);
  // The rectangle spans x 20 to 180. Centred text leaves its first 30 columns empty, which
  // left-aligned text would not.
  EXPECT_EQ(DarkPixels({20, 20, 30, 60}), 0);
  // Words that do not fit the width go to the next line.
  t->text = "one two three four";
  t->alignment = TextAnchor::UpperLeft;
  t->fontSize = 16;
  auto* rt = t->gameObject().GetComponent<RectTransform>();
  const Rect secondLine{20, 56, 180, 22};  // the rectangle's top is at y = 100
  // Wide enough for all four words on one line; at 110 below, some must wrap. The pivot at the
  // lower-left corner keeps the left edge and the top in place when only the width changes.
  rt->sizeDelta = {175, 80};
  Draw();
  EXPECT_GT(DarkPixels({20, 80, 175, 20}), 0);
  EXPECT_EQ(DarkPixels(secondLine), 0);
  rt->sizeDelta = {110, 80};
  Draw();
  EXPECT_GT(DarkPixels(secondLine), 0);
}

}  // namespace

namespace {

TEST_F(UiDrawing, ADamagedFontIsOneErrorAndTextUsesTheDefaultFont) {
  MakeCamera(Color::white());
  ASSERT_TRUE(Font::Default());
  std::ifstream in(engine->assets().fullPath(Font::kDefaultPath), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure that the cut at 200 bytes and the flips below byte 400 stay within the data.
  ASSERT_GT(good.size(), 4096u);
  std::string flipped = good;
  // Starts at 12 to leave the font's leading header whole, so the damage lies behind the magic
  // bytes.
  for (size_t i = 12; i < 400; i += 7) flipped[i] = static_cast<char>(~flipped[i]);  // the table directory
  struct Case {
    std::string bytes;
    const char* what;
  };
  // The length 4 is spelled out because the literal begins with a zero byte and would otherwise
  // give an empty string.
  const Case cases[] = {
      {std::string("\0\1\0\0", 4) + std::string(60, 'x'), "magic bytes then junk"},
      {good.substr(0, 200), "cut short"},
      {flipped, "damaged table directory"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Font* bad = engine->assets().Add(Font::FromBytes(c.bytes, "bad.ttf"));
    EXPECT_TRUE(bad->damaged()) << c.what;
    Canvas* canvas = MakeCanvas();
    auto* t = AddGraphic<Text>(canvas, {20, 20, 160, 60}, Color::black());
    t->fontSize = 40;
    t->text = "Hi!";
    t->font = bad;
    Draw();
    // The second frame would raise the count to two if the error were logged on every draw.
    Draw();
    EXPECT_GT(DarkPixels({20, 20, 160, 60}), 150) << c.what;
    EXPECT_EQ(log.count(LogLevel::Error, "bad.ttf"), 1) << c.what;
    // Without this, the ink of this case would still be on screen and satisfy the next one.
    engine->DestroyImmediate(&canvas->gameObject());
  }
}

}  // namespace
