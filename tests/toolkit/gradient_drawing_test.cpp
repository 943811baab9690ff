/*
 * Draws sprites with gradient materials and reads pixels back, so it checks what the shaders show
 * and not just what the materials store. Each test fills the colour, alpha and anchor arrays by
 * property name, sets the key counts separately, and draws once after the camera and sprites are
 * in place. Expected colours follow from how far a pixel lies along the sprite or from its centre,
 * and are compared with a tolerance of 12.
 */
#include <cmath>

#include "tests/engine/render/RenderFixture.hpp"

using namespace eng;
using cgtest::Near;

namespace {

class GradientDrawing : public cgtest::RenderTest {};

TEST_F(GradientDrawing, GradientMaterialsDrawTheirColoursAtTheirAnchors) {
  MakeCamera(Color::black());
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 8);  // x from -4 to 4
  struct Case {
    const char* shader;
    float y;
  };
  std::vector<SpriteRenderer*> rs;
  // Both shaders are held to the same colours, because the alpha keys set below are all 1 and must
  // not change the result.
  for (Case c : {Case{"Lumra/Sprites/LinearGradient", 1.5f}, Case{"Lumra/Sprites/LinearAlphaGradient", 0}}) {
    Material* m = MakeMaterial(c.shader);
    m->SetColorArray("_Colors", {Color::red(), Color::green(), Color::blue()});
    m->SetFloatArray("_ColorAnchors", {0, 0.5f, 1});
    m->SetFloatArray("_Alphas", {1, 1, 1, 1, 1});
    m->SetFloatArray("_AlphaAnchors", {0, 0.3f, 0.5f, 0.7f, 1});
    m->SetInt("_ColorCount", 3);
    m->SetInt("_AlphaCount", 5);
    auto* r = AddSprite(c.shader, s, {0, c.y, 0}, "Default", 0, m);
    // The squash in y keeps the two strips, 1.5 apart, from covering each other, while x keeps its
    // full width.
    r->transform().setLocalScale({1, 0.1f, 1});
  }
  Draw();
  // Position along the strip is (x + 4) / 8, so x = 0 falls on the 0.5 anchor and x = -2 gives
  // 0.25. The outer samples stay just inside the edges, where the end colours are within
  // tolerance.
  for (float y : {1.5f, 0.0f}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(Near(Pixel(PX(-3.97f), PY(y)), {255, 0, 0, 255}, 12));
    EXPECT_TRUE(Near(Pixel(PX(0), PY(y)), {0, 255, 0, 255}, 12));
    EXPECT_TRUE(Near(Pixel(PX(3.95f), PY(y)), {0, 0, 255, 255}, 12));
    EXPECT_TRUE(Near(Pixel(PX(-2), PY(y)), {128, 128, 0, 255}, 12));  // halfway between red and green
  }
}

TEST_F(GradientDrawing, GradientCountBeyondItsArraysUsesOnlyTheKeysGiven) {
  MakeCamera(Color::black());
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 8);
  // This sprite has the lower sorting order, and its eight green keys would show up in the second
  // one if values from an earlier draw were used for missing keys.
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
  // The sample lies at (3 + 4) / 8 = 0.875, well beyond the last anchor of 0.5.
  EXPECT_TRUE(Near(Pixel(PX(3), PY(-1.5f)), {0, 0, 255, 255}, 12));  // past the last key: its colour
}

TEST_F(GradientDrawing, AlphaGradientFadesTheSpriteWithItsAlphaKeys) {
  MakeCamera(Color::black());
  Material* m = MakeMaterial("Lumra/Sprites/RadialAlphaGradient");
  m->SetColorArray("_Colors", {Color::white()});
  m->SetFloatArray("_ColorAnchors", {std::nanf("")});  // one key: its anchor is 0/0
  m->SetFloatArray("_Alphas", {1, 0});
  m->SetFloatArray("_AlphaAnchors", {0, 1});
  m->SetInt("_ColorCount", 1);
  m->SetInt("_AlphaCount", 2);
  // The sprite is 4 wide, so the rim is 2 from the centre. At x = 1 the alpha is 0.5, which over
  // the black background gives 128.
  AddSprite("Radial", MakeSprite(SolidTexture(Color::white()), 4), {0, 0, 0}, "Default", 0, m);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 255, 255, 255}, 12));
  EXPECT_TRUE(Near(Pixel(PX(1), PY(0)), {128, 128, 128, 255}, 12));  // half way to the rim
  EXPECT_TRUE(Near(Pixel(PX(1.98f), PY(0)), {0, 0, 0, 255}, 12));
}

}  // namespace
