/*
 * Checks how particle systems become pixels and vertices. The drawing tests build a scene with a
 * camera, let a frame give birth to motionless particles, then read back pixels and the render
 * counters. Particle fields must be set before that first frame, while moving, pausing or clearing
 * come after it. The last test needs no frame: it emits by hand and inspects the corners and
 * indices that the quad builder appends.
 */
#include "engine/render/QuadBatch.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "tests/engine/render/RenderFixture.hpp"

using namespace eng;
using cgtest::Near;

namespace {

class ParticleDrawing : public cgtest::RenderTest {
 protected:
  // `n` still particles of `size` at `pos`, born on the next frame.
  ParticleSystem* AddParticles(SceneObject* o, Color c, float size = 1, int n = 1) {
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    // With the rate at 0, this burst at time zero is the only source of particles, so a test knows
    // exactly how many to expect. No speed keeps them at their origin, where the pixel checks
    // look. Nothing is born yet on return, so callers may still change fields such as the
    // lifetime.
    ps->bursts = {{0, n}};
    ps->startSpeed = 0;
    ps->startSize = size;
    ps->startLifetime = 10;
    ps->startColor = c;
    return ps;
  }
  ParticleSystem* AddWorldParticles(Vector3 pos, Color c, int order = 0, float size = 1) {
    auto* o = engine->CreateObject("Fx");
    o->transform().setPosition(pos);
    auto* ps = AddParticles(o, c, size);
    ps->sortingOrder = order;
    return ps;
  }
  const RenderStats& Stats() { return engine->System<RenderSystem>().stats(); }
};

TEST_F(ParticleDrawing, ParticlesShowAtTheirPlaceWithTheirColourSortedWithSprites) {
  MakeCamera(Color::black());
  Sprite* s = MakeSprite(SolidTexture(Color::white()), 2);
  AddSprite("Under", s, {-2, 0, 0}, "Default", 0)->color = Color::blue();
  AddSprite("Over", s, {2, 0, 0}, "Default", 5)->color = Color::blue();
  AddWorldParticles({-2, 0, 0}, Color::red(), 1);
  AddWorldParticles({2, 0, 0}, Color::green(), 1);
  AddWorldParticles({0, 1.5f, 0}, {1, 1, 0, 1}, 0, 0.5f);
  Draw();
  // The sprites are 2 units wide and the particles 1, so the centre shows whichever sorts last,
  // while 0.8 above it is past the particle's half unit but inside the sprite's 1.
  EXPECT_TRUE(Near(Pixel(PX(-2), PY(0)), {255, 0, 0, 255}));       // over the sprite of a lower order
  EXPECT_TRUE(Near(Pixel(PX(-2), PY(0.8f)), {0, 0, 255, 255}));    // the sprite around the 1-unit quad
  EXPECT_TRUE(Near(Pixel(PX(2), PY(0)), {0, 0, 255, 255}));        // under the sprite of a higher order
  EXPECT_TRUE(Near(Pixel(PX(0), PY(1.5f)), {255, 255, 0, 255}));   // half a unit: 10 pixels
  // Half of 10 pixels is 5, so 7 to the right is already background.
  EXPECT_TRUE(Near(Pixel(PX(0) + 7, PY(1.5f)), {0, 0, 0, 255}));
  EXPECT_EQ(Stats().particles, 3);
}

TEST_F(ParticleDrawing, ColourOverLifetimeAndLocalSpaceMoveTheQuads) {
  MakeCamera(Color::black());
  ParticleSystem* ps = AddWorldParticles({-3, 0, 0}, Color::white());
  ps->startLifetime = 1;
  ps->colorOverLifetime = Gradient({{Color::red(), 0}, {Color::blue(), 1}}, {{1, 0}, {1, 1}});
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(-3), PY(0)), {255, 0, 0, 255}, 12));
  // 57 ticks of 1/60 are 0.95 of the 1-second lifetime: nearly all blue, yet not expired. Three
  // more would reach the end, leaving no particle to look at.
  for (int i = 0; i < 57; ++i) engine->Tick(1.0f / 60);
  ps->transform().setPosition({3, 0, 0});  // local particles go with their system
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(3), PY(0)), {0, 0, 255, 255}, 12));
  EXPECT_TRUE(Near(Pixel(PX(-3), PY(0)), {0, 0, 0, 255}));
}

TEST_F(ParticleDrawing, DisabledAndInactiveSystemsDrawNothingAndPausedOnesKeepDrawing) {
  MakeCamera(Color::black());
  ParticleSystem* off = AddWorldParticles({-3, 0, 0}, Color::white());
  ParticleSystem* hidden = AddWorldParticles({0, 0, 0}, Color::white());
  ParticleSystem* paused = AddWorldParticles({3, 0, 0}, Color::white());
  // This frame has to come before the pause, since the particles are only born in it and a paused
  // system needs some to keep showing.
  Draw();
  EXPECT_EQ(Stats().particles, 3);
  off->setEnabled(false);
  hidden->gameObject().SetActive(false);
  paused->Pause();
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(-3), PY(0)), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(0), PY(0)), {0, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(PX(3), PY(0)), {255, 255, 255, 255}));
  paused->Clear();
  Draw();
  EXPECT_TRUE(Near(Pixel(PX(3), PY(0)), {0, 0, 0, 255}));
}

TEST_F(ParticleDrawing, InsideACanvasParticlesAreInCanvasUnitsAtTheirPlaceInTheTree) {
  MakeCamera(Color::black());
  // The highest order in the scene, on the "UI" layer, and large enough to lie behind all the
  // pixels read: sorting alone must not lift a world sprite over the canvas.
  AddSprite("World", MakeSprite(SolidTexture(Color::white()), 10), {0, 0, 0}, "UI", 1000)->color = Color::blue();
  auto* root = engine->CreateObject("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  auto* fxObj = engine->CreateObject("Fx", &root->transform());
  auto* rt = fxObj->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->setAnchoredPosition({50, 50});
  AddParticles(fxObj, Color::red(), 30);
  // A later sibling draws over the particles' right half.
  auto* cover = engine->CreateObject("Cover", &root->transform());
  auto* crt = cover->AddComponent<RectTransform>();
  crt->anchorMin = crt->anchorMax = {0, 0};
  crt->pivot = {0, 0.5f};
  crt->sizeDelta = {40, 40};
  crt->setAnchoredPosition({55, 50});
  cover->AddComponent<Image>()->color = Color::green();
  Draw();
  // The particle spans 35 to 65 and the cover starts at 55, so x = 42 is particle alone and x = 60
  // is where both overlap. At (50, 30) the point is below the particle and left of the cover,
  // leaving the world sprite.
  EXPECT_TRUE(Near(Pixel(42, 50), {255, 0, 0, 255}));  // 30 pixels wide about (50, 50), over the world
  EXPECT_TRUE(Near(Pixel(60, 50), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(50, 30), {0, 0, 255, 255}));
  EXPECT_EQ(Stats().particles, 1);
  EXPECT_EQ(Stats().sprites, 1);  // the canvas system is not drawn again with the world
}

}  // namespace

namespace {

// The quad builder alone: rotation, sprite aspect and the system's transform in the corners.
TEST(ParticleQuads, CornersFollowRotationAspectAndTransform) {
  Engine e;
  auto* o = e.CreateObject("Fx");
  o->transform().setPosition({10, 0, 0});
  o->transform().setLocalScale({2, 2, 1});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->startSpeed = 0;
  ps->startSize = 1;
  ps->randomSeed = 3;
  struct Case {
    float degrees;
    Vector2 firstCorner;  // bottom-left before rotation: (-0.5, -1) x scale 2, turned
  };
  // A quarter turn takes (x, y) to (-y, x), so (-1, -2) becomes (2, -1); 450 degrees must land on
  // the same corner as 90.
  for (Case c : {Case{0, {-1, -2}}, Case{90, {2, -1}}, Case{180, {1, 2}}, Case{-90, {-2, 1}}, Case{450, {2, -1}}}) {
    ps->startRotation = c.degrees;
    // Drops the previous case's particle, which would otherwise add a second quad. The rotation is
    // set before emitting because it is a start value.
    ps->Clear();
    ps->Emit(1);
    std::vector<DrawVertex> v;
    std::vector<uint32_t> idx;
    ASSERT_EQ(AppendParticleQuads(*ps, {0, 0, 1, 1}, 2, v, idx), 6u);
    // Stops the test before the corner reads below could run past the end of the list.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].x, 10 + c.firstCorner.x, 1e-4) << c.degrees;
    EXPECT_NEAR(v[0].y, c.firstCorner.y, 1e-4) << c.degrees;
    EXPECT_NEAR(v[2].x, 10 - c.firstCorner.x, 1e-4) << c.degrees;  // the opposite corner
    EXPECT_NEAR(v[2].y, -c.firstCorner.y, 1e-4) << c.degrees;
    EXPECT_EQ(idx, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  }
}

}  // namespace
