// The canvas pass's batch without a GPU: tree order, what draws nothing, the
// quads of images, text through a stand-in glyph source, and batching. Each
// graphic's tint carries its tag in the red channel, so the vertices tell
// which graphic drew where.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasBatch.hpp"
#include "engine/ui/CanvasRegistry.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/GlyphAtlas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

using namespace eng;

namespace {

// Bakes for real (no GPU needed) and names each atlas's texture 1000 + size;
// remembers what it was asked for and can refuse one font.
struct FakeGlyphs : GlyphSource {
  std::vector<std::pair<const Font*, int>> asked;
  const Font* refused = nullptr;
  std::map<std::pair<const Font*, int>, std::unique_ptr<GlyphAtlas>> baked;
  Atlas Get(const Font& f, int px) override {
    asked.emplace_back(&f, px);
    if (&f == refused) return {};
    auto& a = baked[{&f, px}];
    if (!a) a = GlyphAtlas::Bake(f, px);
    return {a.get(), 1000u + static_cast<unsigned>(px)};
  }
};

class CanvasBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(200, 100);
    canvas = MakeCanvas(0);
  }
  void TearDown() override { Screen::SetSize(720, 1280); }

  Canvas* MakeCanvas(int order) {
    auto* o = engine.CreateObject("Canvas");
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
  }
  // A graphic of rectangle `r` (lower-left corner and size in pixels) under `parent` (the canvas by default).
  template <class G>
  G* Add(int tag, Rect r, Transform* parent = nullptr) {
    auto* o = engine.CreateObject("G" + std::to_string(tag), parent ? parent : &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->sizeDelta = r.size();
    rt->setAnchoredPosition(r.position());
    auto* g = o->AddComponent<G>();
    g->color = {static_cast<float>(tag) / 100, 0, 0, 1};
    return g;
  }
  Image* Img(int tag, Rect r = {10, 10, 40, 20}, Transform* parent = nullptr) { return Add<Image>(tag, r, parent); }
  Sprite* SpriteOf(Color c) {
    Texture* t = engine.assets().Add(std::make_unique<Texture>(4, 4, c));
    return engine.assets().Add(Sprite::Create(*t, 4));
  }
  const DrawBatch& Build() {
    for (Canvas* c : CanvasRegistry::Find(canvas)->canvases()) c->Layout();
    sprites.BeginFrame();
    builder.Build(*CanvasRegistry::Find(canvas), batch);
    return batch;
  }
  // Tags of the graphics in drawing order (one entry per run of equal tags).
  std::vector<int> Order() const {
    std::vector<int> tags;
    for (const DrawVertex& v : batch.verts) {
      const int t = static_cast<int>(std::lround(v.r * 100));
      if (tags.empty() || tags.back() != t) tags.push_back(t);
    }
    return tags;
  }
  // Area of the batch's triangles in across-the-rectangle units (1: the whole rectangle).
  double LocalArea() const {
    double a = 0;
    for (size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
      const DrawVertex &p = batch.verts[batch.indices[i]], &q = batch.verts[batch.indices[i + 1]],
                       &r = batch.verts[batch.indices[i + 2]];
      a += std::fabs((q.lu - p.lu) * (r.lv - p.lv) - (r.lu - p.lu) * (q.lv - p.lv)) / 2;
    }
    return a;
  }

  Engine engine;
  Canvas* canvas = nullptr;
  DrawListBuilder sprites;
  FakeGlyphs glyphs;
  CanvasBatchBuilder builder{sprites, &glyphs};
  DrawBatch batch;
};

TEST_F(CanvasBatchTest, GraphicsAndParticlesDrawInTreeOrderAndCanvasesBySortingOrder) {
  Image* a = Img(1);
  Image* b = Img(2, {0, 0, 10, 10}, &a->transform());
  Img(3, {0, 0, 5, 5}, &b->transform());
  // A particle system between two siblings draws between them (white: tag 100).
  auto* fx = engine.CreateObject("Fx", &a->transform());
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->startSpeed = 0;
  ps->Emit(2);
  Img(4, {0, 0, 10, 10}, &a->transform());
  Img(5);
  Canvas* below = MakeCanvas(-1);
  Add<Image>(6, {0, 0, 10, 10}, &below->transform());
  Build();
  EXPECT_EQ(Order(), (std::vector<int>{6, 1, 2, 3, 100, 4, 5}));
  EXPECT_EQ(builder.graphics(), 6);
  EXPECT_EQ(builder.particleQuads(), 2);
  // The particles are the canvas's own draw (the cameras skip them).
  EXPECT_TRUE(DrawnByCanvas(*ps));
}

TEST_F(CanvasBatchTest, AHiddenInactiveOrDisabledGraphicDrawsNothing) {
  struct Case {
    const char* what;
    void (*hide)(Image&, SceneObject& holder);
  };
  const Case cases[] = {
      {"its object inactive", [](Image& g, SceneObject&) { g.gameObject().SetActive(false); }},
      {"a parent inactive", [](Image&, SceneObject& holder) { holder.SetActive(false); }},
      {"the component disabled", [](Image& g, SceneObject&) { g.setEnabled(false); }},
      {"a clear colour", [](Image& g, SceneObject&) { g.color.a = 0; }},
  };
  for (const Case& c : cases) {
    auto* holder = engine.CreateObject("Holder", &canvas->transform());
    Image* shown = Img(1);
    Image* hidden = Img(2, {0, 0, 10, 10}, &holder->transform());
    c.hide(*hidden, *holder);
    Build();
    EXPECT_EQ(Order(), std::vector<int>{1}) << c.what;
    EXPECT_EQ(builder.graphics(), 1) << c.what;
    engine.DestroyImmediate(holder);
    engine.DestroyImmediate(&shown->gameObject());
  }
}

TEST_F(CanvasBatchTest, AnImageCoversItsShareOfItsRectangle) {
  using T = Image::Type;
  using M = Image::FillMethod;
  struct Case {
    T type;
    M method;
    int origin;
    float amount;
    double share;
  };
  const Case cases[] = {
      {T::Simple, M::Radial360, 0, 0.3f, 1},  // the fill is read only when Filled
      {T::Filled, M::Horizontal, Image::Left, 0.25f, 0.25},
      {T::Filled, M::Vertical, Image::Top, 0.5f, 0.5},
      {T::Filled, M::Radial360, Image::Origin360Bottom, 1, 1},
      {T::Filled, M::Radial360, Image::Origin360Bottom, 0.25f, 0.25},
      {T::Filled, M::Radial180, 0, 0.5f, 0.5},
      {T::Filled, M::Radial90, 0, 0.5f, 0.5},
      {T::Filled, M::Radial360, Image::Origin360Bottom, 0, 0},
  };
  const Rect r{20, 30, 40, 40};
  Image* img = Img(1, r);
  img->sprite = SpriteOf(Color::white());
  for (const Case& c : cases) {
    const std::string what = std::to_string(static_cast<int>(c.type)) + "/" +
                             std::to_string(static_cast<int>(c.method)) + " at " + std::to_string(c.amount);
    img->imageType = c.type;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->setFillAmount(c.amount);
    Build();
    EXPECT_NEAR(LocalArea(), c.share, 1e-4) << what;
    if (c.share == 0) {
      EXPECT_TRUE(batch.commands.empty()) << what;
      continue;
    }
    ASSERT_EQ(batch.commands.size(), 1u) << what;
    EXPECT_EQ(batch.commands[0].texture, img->sprite->texture.get()) << what;
    EXPECT_EQ(batch.commands[0].shader, "UI/Default") << what;
    EXPECT_EQ(batch.commands[0].count, batch.indices.size()) << what;
    // Screen pixels, texture and across-rectangle coordinates all agree.
    for (const DrawVertex& v : batch.verts) {
      EXPECT_NEAR(v.x, r.x + v.lu * r.width, 1e-3) << what;
      EXPECT_NEAR(v.y, r.y + v.lv * r.height, 1e-3) << what;
      EXPECT_NEAR(v.u, v.lu, 1e-5) << what;
      EXPECT_NEAR(v.v, v.lv, 1e-5) << what;
    }
  }
  // Simple: exactly the four corners.
  img->imageType = T::Simple;
  Build();
  ASSERT_EQ(batch.verts.size(), 4u);
  EXPECT_EQ(batch.indices.size(), 6u);
}

TEST_F(CanvasBatchTest, TextTakesItsGlyphsAndAtlasFromTheGlyphSource) {
  Font* def = Font::Default();
  ASSERT_TRUE(def) << "DejaVu Sans is missing";
  auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
  scaler->scaleFactor = 2;  // glyphs are baked at the size they show: twice the font size
  const Rect r{5, 5, 80, 30};  // canvas units: 10..170 x 10..70 pixels
  auto* t = Add<Text>(1, r);
  t->text = "Hi";
  t->fontSize = 20;
  Build();
  ASSERT_EQ(glyphs.asked.size(), 1u);
  EXPECT_EQ(glyphs.asked[0], std::make_pair(static_cast<const Font*>(def), 40));
  ASSERT_EQ(batch.commands.size(), 1u);
  EXPECT_EQ(batch.commands[0].backendTexture, 1040u);
  EXPECT_EQ(batch.commands[0].texture, nullptr);
  EXPECT_EQ(batch.commands[0].shader, "UI/Text");
  EXPECT_EQ(batch.verts.size(), 8u);  // a quad per glyph
  for (const DrawVertex& v : batch.verts) {
    EXPECT_GE(v.x, 10 - 1e-3f);
    EXPECT_LE(v.x, 170 + 1e-3f);
    EXPECT_GE(v.y, 10 - 1e-3f);
    EXPECT_LE(v.y, 70 + 1e-3f);
  }

  // A font the source cannot bake falls back to the default one; so does a damaged font.
  Font* other = engine.assets().Add(Font::FromFile(engine.assets().fullPath(Font::kDefaultPath)));
  Font* damaged = engine.assets().Add(Font::FromBytes("not a font", "bad.ttf"));
  for (Font* f : {other, damaged}) {
    glyphs.asked.clear();
    glyphs.refused = other;
    t->font = f;
    Build();
    ASSERT_FALSE(glyphs.asked.empty());
    EXPECT_EQ(glyphs.asked.back().first, def);
    EXPECT_EQ(glyphs.asked.size(), f == other ? 2u : 1u);
    EXPECT_EQ(batch.verts.size(), 8u);
  }
  // Without a glyph source, text draws nothing (and images still do).
  CanvasBatchBuilder noGlyphs(sprites, nullptr);
  Img(2);
  noGlyphs.Build(*CanvasRegistry::Find(canvas), batch);
  EXPECT_EQ(noGlyphs.graphics(), 1);
}

TEST_F(CanvasBatchTest, ConsecutiveEqualStateSharesOneCommand) {
  Sprite* red = SpriteOf(Color::red());
  Sprite* blue = SpriteOf(Color::blue());
  Material* mat = engine.assets().Add(std::make_unique<Material>("UI/Default"));
  enum Kind { Plain, Red, Blue, WithMaterial, Label };
  struct Case {
    std::vector<Kind> graphics;
    std::vector<uint32_t> commandIndices;  // indices drawn by each command, in order
  };
  const Case cases[] = {
      {{Plain, Plain, Plain}, {18}},
      {{Red, Red}, {12}},
      {{Plain, Red, Plain}, {6, 6, 6}},
      {{Red, Blue, Red}, {6, 6, 6}},
      {{Plain, WithMaterial, WithMaterial, Plain}, {6, 12, 6}},
      {{Plain, Label, Plain}, {6, 6, 6}},  // "I": one glyph
  };
  for (const Case& c : cases) {
    auto* holder = engine.CreateObject("Holder", &canvas->transform());
    int tag = 1;
    for (Kind k : c.graphics) {
      if (k == Label) {
        auto* t = Add<Text>(tag++, {0, 0, 50, 20}, &holder->transform());
        t->text = "I";
        continue;
      }
      Image* img = Img(tag++, {0, 0, 10, 10}, &holder->transform());
      if (k == Red) img->sprite = red;
      if (k == Blue) img->sprite = blue;
      if (k == WithMaterial) img->material = mat;
    }
    Build();
    std::vector<uint32_t> counts;
    for (const DrawCommand& cmd : batch.commands) counts.push_back(cmd.count);
    EXPECT_EQ(counts, c.commandIndices) << "case of " << c.graphics.size() << " graphics, first " << c.graphics[0];
    engine.DestroyImmediate(holder);
  }
}

}  // namespace
