/*
 * Draws flat sprites, a mask and a custom shader, and checks single pixels, counters and log
 * lines. A test sets up a camera, adds renderers showing one-colour sprites, calls Draw and reads
 * points whose cover follows from position and size. Where renderers overlap they have different
 * colours, so the pixel tells which was drawn last. PX and PY turn world units into pixels for the
 * camera's starting place, which matters once a test moves it.
 */
#include <cmath>

#include "engine/render/Shader.hpp"
#include "tests/engine/render/RenderFixture.hpp"

using namespace eng;
using cgtest::Near;
using cgtest::Rgba;

namespace {

class SpriteDrawing : public cgtest::RenderTest {};

TEST_F(SpriteDrawing, SpriteCoversItsWorldRectangleOverTheBackground) {
  MakeCamera(Color::black());
  // Two units wide about x = 1, the sprite spans x from 0 to 2 and y from -1 to 1; the points
  // below lie on both sides of those edges.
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
  // If order were compared before layer, 100 against -5 would leave the red one on top.
  auto* colour = AddSprite("Colour", s, {-2, 0, 0}, "5", -5);
  colour->color = Color::green();
  // Same layer: higher order on top, whichever was made first.
  auto* top = AddSprite("Top", s, {2, 0, 0}, "Default", 3);
  top->color = Color::blue();
  // Made after the blue one, so drawing in order of creation would wrongly show red.
  auto* below = AddSprite("Below", s, {2, 0, 0}, "Default", 2);
  below->color = Color::red();
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(-2), PY(0)), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(2), PY(0)), {0, 0, 255, 255}));
}

TEST_F(SpriteDrawing, EqualSortKeysDrawFartherFirst) {
  MakeCamera();
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 2);
  // The nearer sprite is made first; drawn in order of creation, the red one would cover it.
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
  // Two separate ways to switch off: here the component alone, below the whole object.
  AddSprite("Off", s, {-2, 0, 0})->setEnabled(false);
  AddSprite("Hidden", s, {2, 0, 0})->gameObject().SetActive(false);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(-2), PY(0)), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(2), PY(0)), {0, 0, 0, 255}));
}

TEST_F(SpriteDrawing, ManySpritesSharingTextureAndMaterialAreOneDrawCall) {
  MakeCamera();
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 0.1f);
  // One material object for all sprites: sharing both texture and material is what lets them join
  // one batch.
  Material* m = MakeMaterial("Sprites/Default");
  // Fifty columns 0.18 apart and ten rows 0.4 apart; at 0.1 units wide, the sprites do not
  // overlap.
  for (int i = 0; i < 500; ++i) AddSprite("S", s, {-4.5f + (i % 50) * 0.18f, -2 + (i / 50) * 0.4f, 0}, "Default", 0, m);
  Draw();
  const auto& st = engine->System<RenderSystem>().stats();
  EXPECT_EQ(st.sprites, 500);
  EXPECT_EQ(st.drawCalls, 1);
}

TEST_F(SpriteDrawing, CameraMovesTheView) {
  Camera* cam = MakeCamera();
  AddSprite("Red", MakeSprite(SolidTexture(Color::red()), 1), {3, 0, 0});
  // Camera and sprite now share x = 3, so the sprite appears at the picture's centre, which is
  // where PX(0) points.
  cam->transform().setPosition({3, 0, -10});
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 0, 0, 255}));
}

TEST_F(SpriteDrawing, OutsideMaskRendererDisappearsInsideAndIgnoringOneStays) {
  MakeCamera(Color::black());
  Sprite* white = MakeSprite(SolidTexture(Color::white()), 10);
  // Two 10 x 1 bands, above and below y = 0.
  auto* outside = AddSprite("Outside", white, {0, 0.5f, 0});
  outside->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
  // Ten units scaled by 0.1 gives a band one unit high, here from y = 0 to y = 1.
  outside->transform().setLocalScale({1, 0.1f, 1});
  auto* ignoring = AddSprite("Ignoring", white, {0, -0.5f, 0});
  ignoring->transform().setLocalScale({1, 0.1f, 1});
  AddMask(MakeSprite(SolidTexture(Color::white()), 2), {0, 0, 0}, 1);  // 2 x 2 square at the centre
  Draw();
  // The mask reaches one unit from the centre, so x = 0 is within it and x = 3 is not. Both bands
  // cross it, and only the one with an interaction set reacts.
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0.5f)), {0, 0, 0, 255}));      // inside the mask: hidden
  EXPECT_TRUE(Near(Pixel(PX(3), PY(0.5f)), {255, 255, 255, 255}));  // outside: shown
  EXPECT_TRUE(Near(Pixel(PX(0), PY(-0.5f)), {255, 255, 255, 255}));  // no interaction: shown
}

TEST_F(SpriteDrawing, UnknownShaderDrawsAsPlainSpriteWithOneError) {
  MakeCamera();
  LogCapture log;
  AddSprite("S", MakeSprite(SolidTexture(Color::red()), 2), {0, 0, 0}, "Default", 0, MakeMaterial(""));
  Draw();
  // The second frame shows that the error is reported once and not per frame.
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {255, 0, 0, 255}));
  EXPECT_EQ(log.count(LogLevel::Error, "not built in"), 1);
}

// A shader registered from outside the engine draws through the same table,
// and its "draws nothing" rule skips the renderer.
TEST_F(SpriteDrawing, RegisteredShaderDrawsAndItsDrawsNothingRuleSkipsTheRenderer) {
  Shader::Register({"Test/Inverted", "vec4 shade() { vec4 c = tex() * tint(); return vec4(c.a - c.rgb, c.a); }",
                    [](const Material& m) { return m.GetInt("_Hidden") != 0; }});
  EXPECT_NE(Shader::Find("Test/Inverted"), nullptr);
  MakeCamera();
  Material* m = MakeMaterial("Test/Inverted");
  AddSprite("S", MakeSprite(SolidTexture(Color::red()), 2), {0, 0, 0}, "Default", 0, m);
  Draw();
  // Alpha minus colour turns opaque red (1, 0, 0) into (0, 1, 1).
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {0, 255, 255, 255}));
  // Changing the material is enough: the rule is asked again for the next frame, with no new
  // registration.
  m->SetInt("_Hidden", 1);
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {0, 0, 0, 255}));
  EXPECT_EQ(engine->System<RenderSystem>().stats().sprites, 0);
}

}  // namespace
