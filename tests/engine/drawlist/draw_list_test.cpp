// The 2D draw list without a GPU: what a camera's list holds, in which order,
// in how many commands, and how masks shape it. Each sprite's tint carries
// its tag in the red channel, so the vertices tell which sprite drew where.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;

namespace {

// Tests add objects through the helpers, call Build() and read list. The pointers the helpers
// return are borrowed from the engine, so nothing here deletes them.
class DrawListTest : public ::testing::Test {
 protected:
  // The sorting layers live in project settings that outlast a test, so they are saved here and
  // put back in TearDown; otherwise tests run later would sort by these three.
  void SetUp() override {
    savedLayers = Project::Current().sortingLayers;
    Project::Current().sortingLayers = {"Back", "Default", "Front"};
    // The 2:1 screen makes the view twice as wide as high: a half height of 2.5 gives a half width
    // of 5, and the positions in the culling and mask tests count on it.
    Screen::SetSize(200, 100);
    auto* o = engine.CreateObject("Camera");
    o->transform().setPosition({0, 0, -10});
    cam = o->AddComponent<Camera>();
    cam->orthographicSize = 2.5f;  // sees x in [-5, 5], y in [-2.5, 2.5]
    white = Tex(Color::white());
  }
  void TearDown() override { Project::Current().sortingLayers = savedLayers; }

  Texture* Tex(Color c) { return engine.assets().Add(std::make_unique<Texture>(4, 4, c)); }
  // A sprite `units` world units wide, centred.
  Sprite* SpriteOf(Texture* t, float units = 1) {
    // The second argument is pixels per unit: a 4 pixel texture at 2 units wide gives 4 / 2 = 2
    // pixels per unit.
    return engine.assets().Add(Sprite::Create(*t, static_cast<float>(t->width()) / units));
  }
  Material* Mat(const char* shader = "Sprites/Default") {
    return engine.assets().Add(std::make_unique<Material>(shader));
  }
  // Tags have to differ within a test and survive the trip through a colour: 7 is stored as 0.07
  // and Order() reads back lround(0.07 * 100) = 7.
  SpriteRenderer* Add(int tag, Vector3 pos, const char* layer = "Default", int order = 0, Sprite* s = nullptr) {
    auto* o = engine.CreateObject("S" + std::to_string(tag));
    o->transform().setPosition(pos);
    auto* r = o->AddComponent<SpriteRenderer>();
    // Without a sprite given, a new Sprite is made over the shared white texture. Commands compare
    // textures, not Sprite objects, so such renderers can still share a command.
    r->sprite = s ? s : SpriteOf(white);
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    r->color = {static_cast<float>(tag) / 100, 0, 0, 1};
    return r;
  }
  SpriteMask* AddMask(Vector3 pos, float units) {
    auto* o = engine.CreateObject("Mask");
    o->transform().setPosition(pos);
    auto* m = o->AddComponent<SpriteMask>();
    m->sprite = SpriteOf(white, units);
    return m;
  }
  const DrawList& Build() {
    // list is filled anew by each build, so a reference kept from an earlier call shows the new
    // content. cam has to point into the current scene, since the registry is looked up by it.
    builder.BeginFrame();
    builder.Build(*RenderRegistry::Find(cam), *cam, list);
    return list;
  }
  // Tags of the sprite quads in drawing order.
  std::vector<int> Order() {
    std::vector<int> tags;
    // A quad has four vertices, so the first of each four gives one tag per quad. An item clipped
    // to a mask keeps four as well, as the clipping test checks.
    for (size_t v = 0; v < list.items.verts.size(); v += 4)
      tags.push_back(static_cast<int>(std::lround(list.items.verts[v].r * 100)));
    return tags;
  }
  // Each command's index count.
  std::vector<uint32_t> Counts() const {
    std::vector<uint32_t> c;
    for (const DrawCommand& d : list.items.commands) c.push_back(d.count);
    return c;
  }

  // Declared first and so destroyed last: the commands in list hold pointers to materials and
  // textures that the engine's assets own.
  Engine engine;
  Camera* cam = nullptr;
  Texture* white = nullptr;
  DrawListBuilder builder;
  DrawList list;
  std::vector<std::string> savedLayers;
};

// Sprites made in the order given; each row's expected drawing order.
struct SortCase {
  const char* what;
  struct S {
    int tag;
    const char* layer;
    int order;
    float z;
    int material;  // index into materials made in order (their ids ascend), -1: none
    int texture;   // index into textures made in order
  };
  std::vector<S> sprites;
  std::vector<int> expected;
};

// In the first seven rows the sprite added first is expected last, so creation order alone cannot
// give the right answer. The last row has all other keys equal and swaps the tags, leaving the id
// to decide: tag 2 is added first and drawn first.
TEST_F(DrawListTest, SortsByLayerOrderDistanceThenMaterialTextureAndId) {
  const SortCase cases[] = {
      {"the layer decides before the order", {{1, "Front", -5, 0, -1, 0}, {2, "Back", 100, 0, -1, 0}}, {2, 1}},
      {"the order decides within a layer", {{1, "Default", 3, 0, -1, 0}, {2, "Default", 2, 0, -1, 0}}, {2, 1}},
      {"farther first at equal order", {{1, "Default", 0, -1, -1, 0}, {2, "Default", 0, 1, -1, 0}}, {2, 1}},
      {"an unknown layer sorts as Default", {{1, "Front", -5, 0, -1, 0}, {2, "Nowhere", 100, 0, -1, 0}}, {2, 1}},
      {"material id breaks a tie", {{1, "Default", 0, 0, 1, 0}, {2, "Default", 0, 0, 0, 0}}, {2, 1}},
      {"no material before any material", {{1, "Default", 0, 0, 0, 0}, {2, "Default", 0, 0, -1, 0}}, {2, 1}},
      {"texture id breaks a tie", {{1, "Default", 0, 0, -1, 1}, {2, "Default", 0, 0, -1, 0}}, {2, 1}},
      {"then the renderer's id", {{2, "Default", 0, 0, -1, 0}, {1, "Default", 0, 0, -1, 0}}, {2, 1}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine.NewScene("Sort");
    auto* o = engine.CreateObject("Camera");
    o->transform().setPosition({0, 0, -10});
    cam = o->AddComponent<Camera>();
    cam->orthographicSize = 2.5f;
    // Braced lists are evaluated left to right, so index 0 is made first and gets the lower id;
    // the rows on material and texture ids depend on it.
    std::vector<Material*> mats = {Mat(), Mat()};
    std::vector<Sprite*> sprites = {SpriteOf(Tex(Color::white())), SpriteOf(Tex(Color::white()))};
    for (const auto& s : c.sprites) {
      auto* r = Add(s.tag, {0, 0, s.z}, s.layer, s.order, sprites[static_cast<size_t>(s.texture)]);
      if (s.material >= 0) r->setSharedMaterial(mats[static_cast<size_t>(s.material)]);
    }
    Build();
    EXPECT_EQ(Order(), c.expected);
  }
}

// Sprites 1 and 2 share a command (12 indices), 3, 4 and 5 stand alone (6 each), and 6 and 7 share
// the last (12). Equal state further back does not merge: 6 matches 4, but 5 lies between them and
// the drawing order has to hold.
TEST_F(DrawListTest, ConsecutiveEqualStateMakesOneCommandAndAChangeSplits) {
  Material* a = Mat();
  Material* b = Mat();
  Sprite* other = SpriteOf(Tex(Color::red()));
  // Without this mask sprite 5 would be drawn as unmasked and join 4, 6 and 7, leaving counts of
  // 12, 6 and 24.
  AddMask({4, 0, 0}, 1);  // coverage where sprite 5 is
  // Forced into this order by sortingOrder.
  Add(1, {0, 0, 0}, "Default", 1)->setSharedMaterial(a);
  Add(2, {0, 0, 0}, "Default", 2)->setSharedMaterial(a);
  Add(3, {0, 0, 0}, "Default", 3)->setSharedMaterial(b);                 // material changes
  Add(4, {0, 0, 0}, "Default", 4, other)->setSharedMaterial(b);          // texture changes
  auto* masked = Add(5, {4, 0, 0}, "Default", 5, other);                 // mask mode changes
  masked->setSharedMaterial(b);
  masked->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
  Add(6, {0, 0, 0}, "Default", 6, other)->setSharedMaterial(b);          // back to unmasked
  Add(7, {0, 0, 0}, "Default", 7, other)->setSharedMaterial(b);
  Build();
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Counts(), (std::vector<uint32_t>{12, 6, 6, 6, 12}));
  const auto& cmds = list.items.commands;
  EXPECT_EQ(cmds[0].material, a);
  EXPECT_EQ(cmds[3].maskMode, 2);
  EXPECT_EQ(cmds[4].texture, other->texture.get());
  EXPECT_EQ(cmds[4].first, 30u);
  EXPECT_EQ(list.sprites, 7);
  EXPECT_EQ(list.items.indices.size(), 42u);
}

TEST_F(DrawListTest, ParticleSystemsBatchWithTheSpritesAroundThem) {
  Add(1, {0, 0, 0}, "Default", 0);
  auto* o = engine.CreateObject("Fx");
  auto* ps = o->AddComponent<ParticleSystem>();
  // With autoplay off and no speed, Emit() is the sole source of particles and they stay where
  // they were emitted, so the counts are exact.
  ps->playOnAwake = false;
  ps->startSpeed = 0;
  ps->sortingOrder = 1;
  ps->sprite = SpriteOf(white);
  ps->Emit(3);
  Add(2, {0, 0, 0}, "Default", 2);
  Build();
  // No material and the same texture on all three: one command.
  EXPECT_EQ(Counts(), (std::vector<uint32_t>{6 + 18 + 6}));
  EXPECT_EQ(list.particles, 3);
  EXPECT_EQ(list.items.commands[0].shader, "Sprites/Default");
  // Without a sprite its quads are plain white squares: a command of their own.
  ps->sprite = nullptr;
  Build();
  EXPECT_EQ(Counts(), (std::vector<uint32_t>{6, 18, 6}));
  EXPECT_EQ(list.items.commands[1].texture, nullptr);
}

TEST_F(DrawListTest, CullsWhatTheCameraCannotSeeOrDrawsNothing) {
  Add(1, {0, 0, 0});
  Add(2, {6, 0, 0});                 // right of the view (x up to 5, half a unit wide)
  Add(3, {5.4f, 0, 0});              // its left edge still inside
  Add(4, {0, 0, 0})->gameObject().setLayer(5);
  Add(5, {0, 0, 0})->color.a = 0;    // clear
  Add(6, {0, 0, 0})->setEnabled(false);
  Shader::Register({"Test/Hidden", "vec4 shade() { return tex(); }",
                    [](const Material& m) { return m.GetFloat("_Hide") > 0; }});
  Material* hidden = Mat("Test/Hidden");
  hidden->SetFloat("_Hide", 1);
  Add(7, {0, 0, 0})->setSharedMaterial(hidden);
  cam->cullingMask = ~(1 << 5);
  Build();
  EXPECT_EQ(Order(), (std::vector<int>{1, 3}));

  auto* o = engine.CreateObject("Fx");
  o->transform().setPosition({20, 0, 0});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->startSpeed = 0;
  ps->Emit(2);
  Build();
  EXPECT_EQ(list.particles, 0);
  // The particles move with their object: the two emitted at x = 20 come into view without another
  // Emit() or a tick.
  o->transform().setPosition({0, 0, 0});
  Build();
  EXPECT_EQ(list.particles, 2);
}

// The quad is cut to the overlap of sprite and mask, x 0 to 2 and y -1 to 1. The across-sprite
// coordinates follow from the sprite's span of -2 to 2: (0 + 2) / 4 = 0.5, (-1 + 2) / 4 = 0.25 and
// (1 + 2) / 4 = 0.75.
TEST_F(DrawListTest, InsideMaskItemsAreClippedToTheMaskCover) {
  AddMask({1, 0, 0}, 2);  // covers x in [0, 2], y in [-1, 1]
  auto* r = Add(1, {0, 0, 0}, "Default", 0, SpriteOf(white, 4));  // x in [-2, 2], y in [-2, 2]
  r->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  Build();
  ASSERT_EQ(list.items.verts.size(), 4u);
  const DrawVertex* v = list.items.verts.data();
  EXPECT_FLOAT_EQ(v[0].x, 0);
  EXPECT_FLOAT_EQ(v[0].y, -1);
  EXPECT_FLOAT_EQ(v[2].x, 2);
  EXPECT_FLOAT_EQ(v[2].y, 1);
  // Texture and across-sprite coordinates cut with it.
  EXPECT_FLOAT_EQ(v[0].lu, 0.5f);
  EXPECT_FLOAT_EQ(v[0].lv, 0.25f);
  EXPECT_FLOAT_EQ(v[2].lu, 1);
  EXPECT_FLOAT_EQ(v[2].lv, 0.75f);
  EXPECT_EQ(list.items.commands[0].maskMode, 1);
  // The coverage pass holds the mask's quad.
  EXPECT_EQ(list.maskQuads, 1);
  ASSERT_EQ(list.masks.commands.size(), 1u);
  EXPECT_EQ(list.masks.commands[0].shader, "Sprites/Mask");
}

TEST_F(DrawListTest, ItemsWithNoMaskCoverageDrawUnmasked) {
  struct Case {
    const char* what;
    bool withMask;
    SpriteMaskInteraction interaction;
    size_t quads;
    int maskMode;
  };
  const Case cases[] = {
      {"inside, no mask anywhere: nothing", false, SpriteMaskInteraction::VisibleInsideMask, 0, 0},
      {"inside, mask elsewhere: nothing", true, SpriteMaskInteraction::VisibleInsideMask, 0, 0},
      {"outside, no mask anywhere: plain", false, SpriteMaskInteraction::VisibleOutsideMask, 1, 0},
      {"outside, mask elsewhere: plain", true, SpriteMaskInteraction::VisibleOutsideMask, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.NewScene("Masks");
    auto* o = engine.CreateObject("Camera");
    o->transform().setPosition({0, 0, -10});
    cam = o->AddComponent<Camera>();
    cam->orthographicSize = 2.5f;
    // Covers x from -4.5 to -3.5 while the sprite spans 2.5 to 3.5: a mask that exists but does
    // not touch it.
    if (c.withMask) AddMask({-4, 0, 0}, 1);
    Add(1, {3, 0, 0})->maskInteraction = c.interaction;
    Build();
    EXPECT_EQ(list.items.verts.size() / 4, c.quads);
    if (c.quads) {
      EXPECT_EQ(list.items.commands[0].maskMode, c.maskMode);
    }
    // Nothing reads the coverage, so there is no coverage pass.
    EXPECT_TRUE(list.masks.commands.empty());
  }
}

// The cover that limits an inside item counts masks on culled layers as well; otherwise the sprite
// would vanish as it does with no mask at all. The coverage quads do follow the culling mask,
// hence zero of them.
TEST_F(DrawListTest, MasksTheCameraDoesNotSeeStillBoundTheCoverButDrawNoCoverage) {
  auto* m = AddMask({0, 0, 0}, 2);
  m->gameObject().setLayer(3);
  cam->cullingMask = ~(1 << 3);
  Add(1, {0, 0, 0})->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  Build();
  EXPECT_EQ(Order(), (std::vector<int>{1}));
  EXPECT_EQ(list.maskQuads, 0);
}

}  // namespace
