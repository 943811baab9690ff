#include <cmath>

#include "tests/engine/render/RenderFixture.hpp"

using namespace eng;
using cgtest::Near;
using cgtest::Rgba;

namespace {

class SpriteDrawing : public cgtest::RenderTest {};

TEST_F(SpriteDrawing, SpriteCoversItsWorldRectangleOverTheBackground) {
  MakeCamera(Color::black());
  AddSprite("Red", MakeSprite(SolidTexture(Color::red()), 2), {1, 0, 0});
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(1), PY(0)), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(0.1f), PY(0)), {255, 0, 0, 255}));   // left edge at x = 0
  EXPECT_TRUE(Near(Pixel(PX(-0.2f), PY(0)), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(1), PY(1.2f)), {0, 0, 0, 255}));     // above the top edge at y = 1
}

TEST_F(SpriteDrawing, SortingLayerDecidesBeforeOrderAndOrderWithinALayer) {
  MakeCamera();
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 2);
  // Grey layer "6" with a high order still draws below colour layer "5".
  auto* grey = AddSprite("Grey", s, {-2, 0, 0}, "6", 100);
  grey->color = Color::red();
  auto* colour = AddSprite("Colour", s, {-2, 0, 0}, "5", -5);
  colour->color = Color::green();
  // Same layer: higher order on top, whichever was made first.
  auto* top = AddSprite("Top", s, {2, 0, 0}, "Default", 3);
  top->color = Color::blue();
  auto* below = AddSprite("Below", s, {2, 0, 0}, "Default", 2);
  below->color = Color::red();
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(-2), PY(0)), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(2), PY(0)), {0, 0, 255, 255}));
}

TEST_F(SpriteDrawing, EqualSortKeysDrawFartherFirst) {
  MakeCamera();
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 2);
  auto* nearer = AddSprite("Near", s, {0, 0, -1});
  nearer->color = Color::blue();
  auto* farther = AddSprite("Far", s, {0, 0, 1});
  farther->color = Color::red();
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {0, 0, 255, 255}));
}

TEST_F(SpriteDrawing, DisabledAndInactiveRenderersAreNotDrawn) {
  MakeCamera();
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 1);
  AddSprite("Off", s, {-2, 0, 0})->setEnabled(false);
  AddSprite("Hidden", s, {2, 0, 0})->gameObject().SetActive(false);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(-2), PY(0)), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(2), PY(0)), {0, 0, 0, 255}));
}

TEST_F(SpriteDrawing, ManySpritesSharingTextureAndMaterialAreOneDrawCall) {
  MakeCamera();
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 0.1f);
  Material* m = MakeMaterial("Sprites/Default");
  for (int i = 0; i < 500; ++i) AddSprite("S", s, {-4.5f + (i % 50) * 0.18f, -2 + (i / 50) * 0.4f, 0}, "Default", 0, m);
  Draw();
  const auto& st = engine->System<RenderSystem>().stats();
  EXPECT_EQ(st.sprites, 500);
  EXPECT_EQ(st.drawCalls, 1);
}

TEST_F(SpriteDrawing, CameraMovesTheView) {
  Camera* cam = MakeCamera();
  AddSprite("Red", MakeSprite(SolidTexture(Color::red()), 1), {3, 0, 0});
  cam->transform().setPosition({3, 0, -10});
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 0, 0, 255}));
}

// The coloring scene's layers: grey over colour, colour shown inside masks.
class MaskedLayers : public cgtest::RenderTest {
 protected:
  void Build() {
    MakeCamera(Color::white());
    Sprite* picture = MakeSprite(SolidTexture({0.9f, 0.2f, 0.1f, 1}), 10);
    greyMat = MakeMaterial("Coloring/GreyFade");
    colourMat = MakeMaterial("Coloring/Color");
    grey = AddSprite("Grey", picture, {0, 0, 0}, "6", 0, greyMat);
    colour = AddSprite("Colour", picture, {0, 0, 0}, "5", 1, colourMat);
    colour->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    // A 2-unit disc, opaque to 80 % of its radius, soft to the rim.
    disc = MakeSprite(DiscTexture(64, 0.8f, 1.0f), 2);
  }
  Material* greyMat = nullptr;
  Material* colourMat = nullptr;
  SpriteRenderer* grey = nullptr;
  SpriteRenderer* colour = nullptr;
  Sprite* disc = nullptr;
};

TEST_F(MaskedLayers, GreyBeforeRevealColourInsideTheGrownMask) {
  Build();
  Draw();
  Rgba before = Pixel(PX(0), PY(0));
  EXPECT_NEAR(before.r, before.g, 2);
  EXPECT_NEAR(before.g, before.b, 2);
  EXPECT_GT(before.r, 60);
  EXPECT_LT(before.r, 200);

  SpriteMask* mask = AddMask(disc, {0, 0, 0}, 0);
  mask->transform().setLocalScale({1.5f, 1.5f, 1.5f});  // 3 units across
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {230, 51, 26, 255}));
  Rgba outside = Pixel(PX(2.2f), PY(0));
  EXPECT_NEAR(outside.r, outside.b, 2);  // still grey beyond the mask
}

TEST_F(MaskedLayers, MaskEdgeIsSmooth) {
  Build();
  AddMask(disc, {0, 0, 0}, 1.5f);
  Draw();
  // Along the radius the red channel falls from colour to grey with steps in between.
  int partial = 0;
  for (int x = PX(0.9f); x <= PX(1.6f); ++x) {
    Rgba p = Pixel(x, PY(0));
    int spread = p.r - p.b;  // 204 for full colour, 0 for grey
    if (spread > 20 && spread < 180) ++partial;
  }
  EXPECT_GE(partial, 2);
}

TEST_F(MaskedLayers, GreyFadesOutWithFadeAmount) {
  Build();
  colour->setEnabled(false);
  grey->material()->SetFloat("_FadeAmount", 1);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 255, 255, 255}));  // the white background shows
  grey->material()->SetFloat("_FadeAmount", 0.5f);
  Draw();
  Rgba half = Pixel(PX(0), PY(0));
  EXPECT_GT(half.r, 150);
  EXPECT_LT(half.r, 240);
}

TEST_F(MaskedLayers, OutsideMaskRendererDisappearsInsideAndIgnoringOneStays) {
  MakeCamera(Color::black());
  Sprite* white = MakeSprite(SolidTexture(Color::white()), 10);
  // Two 10 x 1 bands, above and below y = 0.
  auto* outside = AddSprite("Outside", white, {0, 0.5f, 0});
  outside->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
  outside->transform().setLocalScale({1, 0.1f, 1});
  auto* ignoring = AddSprite("Ignoring", white, {0, -0.5f, 0});
  ignoring->transform().setLocalScale({1, 0.1f, 1});
  AddMask(MakeSprite(SolidTexture(Color::white()), 2), {0, 0, 0}, 1);  // 2 x 2 square at the centre
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0.5f)), {0, 0, 0, 255}));      // inside the mask: hidden
  EXPECT_TRUE(Near(Pixel(PX(3), PY(0.5f)), {255, 255, 255, 255}));  // outside: shown
  EXPECT_TRUE(Near(Pixel(PX(0), PY(-0.5f)), {255, 255, 255, 255}));  // no interaction: shown
}

TEST_F(MaskedLayers, FadeInMaterialGoesFromInvisibleToShown) {
  MakeCamera(Color::black());
  Material* m = MakeMaterial("Coloring/FadeIn");
  AddSprite("Effect", MakeSprite(SolidTexture(Color::white()), 2), {0, 0, 0}, "Effects", 0, m);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {0, 0, 0, 255}));
  m->SetFloat("_FadeAmount", 1);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 255, 255, 255}));
}

TEST_F(SpriteDrawing, GradientMaterialsDrawTheirColoursAtTheirAnchors) {
  MakeCamera(Color::black());
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 8);  // x from -4 to 4
  struct Case {
    const char* shader;
    float y;
  };
  std::vector<SpriteRenderer*> rs;
  for (Case c : {Case{"Lumra/Sprites/LinearGradient", 1.5f}, Case{"Lumra/Sprites/LinearAlphaGradient", 0}}) {
    Material* m = MakeMaterial(c.shader);
    m->SetColorArray("_Colors", {Color::red(), Color::green(), Color::blue()});
    m->SetFloatArray("_ColorAnchors", {0, 0.5f, 1});
    m->SetFloatArray("_Alphas", {1, 1, 1, 1, 1});
    m->SetFloatArray("_AlphaAnchors", {0, 0.3f, 0.5f, 0.7f, 1});
    m->SetInt("_ColorCount", 3);
    m->SetInt("_AlphaCount", 5);
    auto* r = AddSprite(c.shader, s, {0, c.y, 0}, "Default", 0, m);
    r->transform().setLocalScale({1, 0.1f, 1});
  }
  Draw();
  for (float y : {1.5f, 0.0f}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(Near(Pixel(PX(-3.97f), PY(y)), {255, 0, 0, 255}, 12));
    EXPECT_TRUE(Near(Pixel(PX(0), PY(y)), {0, 255, 0, 255}, 12));
    EXPECT_TRUE(Near(Pixel(PX(3.95f), PY(y)), {0, 0, 255, 255}, 12));
    EXPECT_TRUE(Near(Pixel(PX(-2), PY(y)), {128, 128, 0, 255}, 12));  // halfway between red and green
  }
}

TEST_F(SpriteDrawing, GradientCountBeyondItsArraysUsesOnlyTheKeysGiven) {
  MakeCamera(Color::black());
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 8);
  Material* many = MakeMaterial("Lumra/Sprites/LinearGradient");
  many->SetColorArray("_Colors", std::vector<Color>(8, Color::green()));
  many->SetFloatArray("_ColorAnchors", {0, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1});
  many->SetInt("_ColorCount", 8);
  Material* two = MakeMaterial("Lumra/Sprites/LinearGradient");
  two->SetColorArray("_Colors", {Color::red(), Color::blue()});
  two->SetFloatArray("_ColorAnchors", {0, 0.5f});
  two->SetFloat("_ColorCount", 5);  // says more keys than it has, and as a float
  AddSprite("Many", s, {0, 1.5f, 0}, "Default", 0, many)->transform().setLocalScale({1, 0.1f, 1});
  AddSprite("Two", s, {0, -1.5f, 0}, "Default", 1, two)->transform().setLocalScale({1, 0.1f, 1});
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(3), PY(-1.5f)), {0, 0, 255, 255}, 12));  // past the last key: its colour
}

TEST_F(SpriteDrawing, AlphaGradientFadesTheSpriteWithItsAlphaKeys) {
  MakeCamera(Color::black());
  Material* m = MakeMaterial("Lumra/Sprites/RadialAlphaGradient");
  m->SetColorArray("_Colors", {Color::white()});
  m->SetFloatArray("_ColorAnchors", {std::nanf("")});  // one key: its anchor is 0/0
  m->SetFloatArray("_Alphas", {1, 0});
  m->SetFloatArray("_AlphaAnchors", {0, 1});
  m->SetInt("_ColorCount", 1);
  m->SetInt("_AlphaCount", 2);
  AddSprite("Radial", MakeSprite(SolidTexture(Color::white()), 4), {0, 0, 0}, "Default", 0, m);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 255, 255, 255}, 12));
  EXPECT_TRUE(Near(Pixel(PX(1), PY(0)), {128, 128, 128, 255}, 12));  // half way to the rim
  EXPECT_TRUE(Near(Pixel(PX(1.98f), PY(0)), {0, 0, 0, 255}, 12));
}

TEST_F(SpriteDrawing, UnknownShaderDrawsAsPlainSpriteWithOneError) {
  MakeCamera();
  LogCapture log;
  AddSprite("S", MakeSprite(SolidTexture(Color::red()), 2), {0, 0, 0}, "Default", 0, MakeMaterial(""));
  Draw();
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 0, 0, 255}));
  EXPECT_EQ(log.count(LogLevel::Error, "not built in"), 1);
}

}  // namespace
