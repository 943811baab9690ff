// Headless drawing at 1080 x 1920 on whatever OpenGL the machine has (Mesa's
// llvmpipe software rasterizer in CI): a frame of the default scene, a frame
// of 5,000 sprites sharing one texture and material (with its draw calls), a
// frame of a canvas of images and texts, and the time from nothing to the
// first drawn frame of the game. Beside them, the CPU side alone: building
// the draw list of those 5,000 sprites, and the batch of that canvas.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/host/GameHost.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/Material.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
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

namespace {

constexpr int kW = 1080, kH = 1920;

struct Game {
  std::unique_ptr<eng::HeadlessContext> ctx;
  std::unique_ptr<eng::GameHost> host;
  eng::Engine* engine = nullptr;  // the host's
  // The game's boot without a first scene: each benchmark loads its own.
  bool Start(benchmark::State& state) {
    std::string why;
    ctx = eng::HeadlessContext::Create(kW, kH, &why);
    if (!ctx) {
      state.SkipWithError(("no headless OpenGL: " + why).c_str());
      return false;
    }
    eng::EngineConfig boot;
    if (!eng::GameHost::LoadProject(boot)) {
      state.SkipWithError("assets/project.json cannot be read");
      return false;
    }
    boot.output = ctx.get();
    boot.firstScene = -1;
    host = std::make_unique<eng::GameHost>(std::move(boot));
    engine = &host->engine();
    host->Start();
    return true;
  }
  ~Game() {
    host.reset();
    ctx.reset();
  }
};

void Counters(benchmark::State& state, eng::Engine& e) {
  const auto& st = e.System<eng::RenderSystem>().stats();
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["sprites"] = st.sprites;
}

void BM_DefaultSceneFrame(benchmark::State& state) {
  eng::LogCapture quiet;
  Game g;
  if (!g.Start(state)) return;
  if (!g.engine->LoadSceneNow(1)) {
    state.SkipWithError("the coloring scene does not load");
    return;
  }
  for (int i = 0; i < 30; ++i) g.engine->Tick(1.0f / 60);  // past the layers' set-up
  for (auto _ : state) {
    g.engine->Tick(1.0f / 60);
    glFinish();
  }
  Counters(state, *g.engine);
}
BENCHMARK(BM_DefaultSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene of BM_ManySpritesFrame: n sprites of one texture and material over the view.
bool MakeSprites(eng::Engine& e, int n, benchmark::State& state) {
  e.NewScene("Sprites");
  auto* camObj = e.CreateObject("Camera");
  camObj->transform().setPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->orthographicSize = 10;
  auto& db = e.assets();
  auto* tex = db.Load<eng::Texture>("sprites/flower_red.png");
  if (!tex) {
    state.SkipWithError("sprites/flower_red.png is missing");
    return false;
  }
  auto* sprite = db.Add(eng::Sprite::Create(*tex, 100));
  auto* mat = db.Add(std::make_unique<eng::Material>("Sprites/Default"));
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < n; ++i) {
    auto* o = e.CreateObject("S");
    o->transform().setPosition({next() * 11 - 5.5f, next() * 20 - 10, 0});
    o->transform().setLocalScale({0.3f, 0.3f, 1});  // about 40 x 60 pixels each at this size
    auto* r = o->AddComponent<eng::SpriteRenderer>();
    r->sprite = sprite;
    r->setSharedMaterial(mat);
  }
  return true;
}

void BM_ManySpritesFrame(benchmark::State& state) {
  eng::LogCapture quiet;
  Game g;
  if (!g.Start(state)) return;
  if (!MakeSprites(*g.engine, static_cast<int>(state.range(0)), state)) return;
  g.engine->Tick(1.0f / 60);
  for (auto _ : state) {
    g.engine->Tick(1.0f / 60);
    glFinish();
  }
  Counters(state, *g.engine);
}
BENCHMARK(BM_ManySpritesFrame)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Collect, sort and batch of those sprites, without GL: the draw step's CPU part.
void BM_DrawListBuild(benchmark::State& state) {
  eng::LogCapture quiet;
  eng::Engine e;
  eng::Screen::SetSize(kW, kH);
  if (!MakeSprites(e, static_cast<int>(state.range(0)), state)) return;
  auto* reg = eng::RenderRegistry::Find();
  eng::Camera* cam = reg->cameras().front();
  eng::DrawListBuilder builder;
  eng::DrawList list;
  for (auto _ : state) {
    builder.BeginFrame();
    builder.Build(*reg, *cam, list);
    benchmark::DoNotOptimize(list.items.verts.data());
  }
  state.counters["commands"] = static_cast<double>(list.items.commands.size());
  state.counters["sprites"] = list.sprites;
}
BENCHMARK(BM_DrawListBuild)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A screen-space canvas of n rows, each a panel (plain), an icon (sprite), a
// radial fill and a label: the shape of the widget and menu scenes, larger.
bool MakeCanvas(eng::Engine& e, int n, benchmark::State& state) {
  e.NewScene("Canvas");
  e.CreateObject("Camera")->AddComponent<eng::Camera>();
  auto* tex = e.assets().Load<eng::Texture>("sprites/flower_red.png");
  if (!tex) {
    state.SkipWithError("sprites/flower_red.png is missing");
    return false;
  }
  auto* sprite = e.assets().Add(eng::Sprite::Create(*tex, 100));
  auto* root = e.CreateObject("Canvas");
  root->AddComponent<eng::RectTransform>();
  auto* canvas = root->AddComponent<eng::Canvas>();
  const float rowH = static_cast<float>(kH) / static_cast<float>(n);
  auto element = [&](eng::Transform& parent, const char* name, eng::Vector2 pos, eng::Vector2 size) {
    auto* o = e.CreateObject(name, &parent);
    auto* rt = o->AddComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = size;
    rt->setAnchoredPosition(pos);
    return o;
  };
  for (int i = 0; i < n; ++i) {
    const float y = (static_cast<float>(i) + 0.5f) * rowH;
    auto* row = element(root->transform(), "Row", {kW * 0.5f, y}, {kW - 40.0f, rowH - 4});
    row->AddComponent<eng::Image>()->color = {0.2f, 0.3f, 0.5f, 0.8f};
    auto* icon = element(row->transform(), "Icon", {rowH * 0.5f, rowH * 0.5f}, {rowH - 8, rowH - 8});
    icon->AddComponent<eng::Image>()->sprite = sprite;
    auto* fill = element(row->transform(), "Fill", {rowH * 1.5f, rowH * 0.5f}, {rowH - 8, rowH - 8})
                     ->AddComponent<eng::Image>();
    fill->sprite = sprite;
    fill->imageType = eng::Image::Type::Filled;
    fill->setFillAmount(static_cast<float>(i % 10) / 10 + 0.05f);
    auto* label = element(row->transform(), "Label", {kW * 0.55f, rowH * 0.5f}, {kW * 0.6f, rowH})
                      ->AddComponent<eng::Text>();
    label->text = "Row " + std::to_string(i) + ": the quick brown fox";
    label->fontSize = 18;
    label->alignment = eng::TextAnchor::MiddleLeft;
  }
  canvas->Layout();
  return true;
}

// A headless frame of that canvas (graphics drawn, with the draw calls).
void BM_CanvasFrame(benchmark::State& state) {
  eng::LogCapture quiet;
  Game g;
  if (!g.Start(state)) return;
  if (!MakeCanvas(*g.engine, static_cast<int>(state.range(0)), state)) return;
  g.engine->Tick(1.0f / 60);
  for (auto _ : state) {
    g.engine->Tick(1.0f / 60);
    glFinish();
  }
  const auto& st = g.engine->System<eng::RenderSystem>().stats();
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["graphics"] = st.graphics;
}
BENCHMARK(BM_CanvasFrame)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// The glyph atlases of a backend, without textures: each baked once.
struct BakedGlyphs : eng::GlyphSource {
  std::vector<std::unique_ptr<eng::GlyphAtlas>> baked;
  std::vector<std::pair<const eng::Font*, int>> keys;
  Atlas Get(const eng::Font& f, int px) override {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i].first == &f && keys[i].second == px) return {baked[i].get(), 1};
    keys.emplace_back(&f, px);
    baked.push_back(eng::GlyphAtlas::Bake(f, px));
    return {baked.back().get(), 1};
  }
};

// The canvas pass's CPU part for that canvas: walk, image and glyph quads, batching.
void BM_CanvasBuild(benchmark::State& state) {
  eng::LogCapture quiet;
  eng::Engine e;
  eng::Screen::SetSize(kW, kH);
  if (!MakeCanvas(e, static_cast<int>(state.range(0)), state)) return;
  if (!eng::Font::Default()) {
    state.SkipWithError("the default font is missing");
    return;
  }
  auto* reg = eng::CanvasRegistry::Find();
  eng::DrawListBuilder sprites;
  BakedGlyphs glyphs;
  eng::CanvasBatchBuilder builder(sprites, &glyphs);
  eng::DrawBatch batch;
  for (auto _ : state) {
    sprites.BeginFrame();
    builder.Build(*reg, batch);
    benchmark::DoNotOptimize(batch.verts.data());
  }
  state.counters["commands"] = static_cast<double>(batch.commands.size());
  state.counters["graphics"] = builder.graphics();
}
BENCHMARK(BM_CanvasBuild)->Arg(60)->Unit(benchmark::kMicrosecond);

// From no context at all to the first frame of the colouring picture on screen:
// context, project, start-up scene, its hand-over, and every texture upload.
void BM_StartToFirstFrame(benchmark::State& state) {
  eng::LogCapture quiet;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Game g;
    if (!g.Start(state)) return;
    g.engine->LoadSceneNow(0);
    g.engine->Tick(1.0f / 60);  // the start-up scene; it asks for build index 1
    g.engine->Tick(1.0f / 60);  // the first frame of the colouring scene
    glFinish();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    Counters(state, *g.engine);
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
