#include <cmath>

#include "tests/engine/render/RenderFixture.hpp"

using namespace eng;
using cgtest::Near;
using cgtest::Rgba;

namespace {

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

}  // namespace
