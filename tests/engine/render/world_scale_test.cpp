// The world drawn at a reduced scale and upscaled, the canvases at full resolution.
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "tests/engine/render/RenderFixture.hpp"

using namespace eng;
using cgtest::Near;

namespace {

class WorldScale : public cgtest::RenderTest {
 protected:
  template <class G>
  G* AddGraphic(Rect r, Color col) {  // r: lower-left corner and size in pixels
    if (!canvas) {
      auto* o = engine->CreateObject("Canvas");
      o->AddComponent<RectTransform>();
      canvas = o->AddComponent<Canvas>();
    }
    auto* o = engine->CreateObject("G", &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = r.size();
    rt->setAnchoredPosition(r.position());
    auto* g = o->AddComponent<G>();
    g->color = col;
    return g;
  }
  std::vector<uint8_t> Region(Rect r) {
    std::vector<uint8_t> out;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
        const cgtest::Rgba p = Pixel(x, y);
        out.insert(out.end(), {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b)});
      }
    return out;
  }
  // Pixels of the row that are neither black nor white.
  int GreysInRow(int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += Pixel(x, y).r > 20 && Pixel(x, y).r < 235;
    return n;
  }
  void SetScale(float s) { engine->System<RenderSystem>().SetWorldScale(s); }
  Canvas* canvas = nullptr;
};

TEST_F(WorldScale, TextStaysSharpWhileTheWorldIsUpscaled) {
  ASSERT_TRUE(Font::Default()) << "DejaVu Sans is missing";
  MakeCamera(Color::white());
  // A black world square on the left (pixels 30..70), a label on the right.
  AddSprite("Square", MakeSprite(SolidTexture(Color::black()), 2), {-2.5f, 0, 0});
  auto* label = AddGraphic<Text>({110, 20, 80, 60}, Color::black());
  label->fontSize = 30;
  label->text = "Hg";
  const Rect labelBox{110, 20, 80, 60};

  Draw();
  const auto full = ctx->ReadPixels();
  const auto sharpLabel = Region(labelBox);
  EXPECT_EQ(GreysInRow(50, 20, 80), 0);  // the square's edges are hard at full scale

  SetScale(0.5f);
  Draw();
  EXPECT_EQ(Region(labelBox), sharpLabel);  // every pixel of the label as before
  EXPECT_GT(GreysInRow(50, 20, 80), 0);     // the upscaled square's edges are soft
  // The world is still where the screen says it is.
  EXPECT_TRUE(Near(Pixel(PX(-2.5f), PY(0)), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(-4.5f), PY(0)), {255, 255, 255, 255}));

  SetScale(1);
  Draw();
  EXPECT_EQ(ctx->ReadPixels(), full);  // back at full scale: the frame as it was
}

int g_clicks = 0;
void CountClick() { ++g_clicks; }

TEST_F(WorldScale, ATapHitsTheButtonDrawnUnderIt) {
  MakeCamera(Color::black());
  g_clicks = 0;
  AddGraphic<Image>({120, 30, 50, 30}, Color::green())->gameObject().AddComponent<Button>()->onClick.Add(&CountClick);
  SetScale(0.5f);
  auto& in = engine->System<InputSystem>();
  for (auto [x, y, clicks] : {std::tuple{125.0f, 35.0f, 1}, {165.0f, 55.0f, 2}, {115.0f, 35.0f, 2}, {60.0f, 50.0f, 2}}) {
    in.QueuePointerDown(x, y);
    Draw();
    in.QueuePointerUp(x, y);
    Draw();
    EXPECT_EQ(g_clicks, clicks) << "tap at " << x << ", " << y;
  }
  // Drawn where it is hit: its corners at full resolution.
  EXPECT_TRUE(Near(Pixel(120, 30), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(169, 59), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(119, 30), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(170, 59), {0, 0, 0, 255}));
}

}  // namespace
