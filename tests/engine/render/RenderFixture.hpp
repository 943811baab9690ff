#pragma once
// Headless drawing for tests: an EGL surfaceless context, an engine drawing
// into it, and helpers to build sprites and read pixels back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteMask.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace cgtest {

struct Rgba {
  int r, g, b, a;
};

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kW = 200, kH = 100;

  void SetUp() override {
    std::string err;
    ctx = eng::HeadlessContext::Create(kW, kH, &err);
    ASSERT_TRUE(ctx) << "no headless OpenGL context: " << err;
    savedLayers = eng::Project::Current().sortingLayers;
    eng::Project::Current().sortingLayers = {"Background", "Default", "6", "5", "Effects", "UI"};
    engine = std::make_unique<eng::Engine>();
    pixels.clear();  // a test that sets up again reads the new engine's frames, not the last one's
    eng::Screen::SetSize(kW, kH);
    engine->System<eng::RenderSystem>().Attach(ctx.get());
  }
  void TearDown() override {
    engine.reset();
    ctx.reset();
    eng::Project::Current().sortingLayers = savedLayers;
  }

  // A camera at the origin seeing 10 x 5 world units (20 pixels per unit).
  eng::Camera* MakeCamera(eng::Color background = eng::Color::black()) {
    auto* o = engine->CreateObject("Camera");
    o->transform().setPosition({0, 0, -10});
    auto* c = o->AddComponent<eng::Camera>();
    c->orthographicSize = 2.5f;
    c->backgroundColor = background;
    return c;
  }
  eng::Texture* SolidTexture(eng::Color c, int w = 8, int h = 8) {
    return engine->assets().Add(std::make_unique<eng::Texture>(w, h, c));
  }
  // A soft disc: opaque inside radius r0, fading linearly to clear at r1 (fractions of the half size).
  eng::Texture* DiscTexture(int size, float r0, float r1) {
    auto t = std::make_unique<eng::Texture>(size, size, eng::Color::clear());
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = d <= r0 ? 1 : d >= r1 ? 0 : (r1 - d) / (r1 - r0);
        t->SetPixel(x, y, {1, 1, 1, a});
      }
    return engine->assets().Add(std::move(t));
  }
  // A sprite `units` world units wide.
  eng::Sprite* MakeSprite(eng::Texture* t, float units = 1) {
    return engine->assets().Add(eng::Sprite::Create(*t, static_cast<float>(t->width()) / units));
  }
  eng::Material* MakeMaterial(const char* shader) {
    return engine->assets().Add(std::make_unique<eng::Material>(shader));
  }
  eng::SpriteRenderer* AddSprite(const char* name, eng::Sprite* s, eng::Vector3 pos, const char* layer = "Default",
                                 int order = 0, eng::Material* m = nullptr) {
    auto* o = engine->CreateObject(name);
    o->transform().setPosition(pos);
    auto* r = o->AddComponent<eng::SpriteRenderer>();
    r->sprite = s;
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    if (m) r->setSharedMaterial(m);
    return r;
  }
  eng::SpriteMask* AddMask(eng::Sprite* s, eng::Vector3 pos, float scale) {
    auto* o = engine->CreateObject("Mask");
    o->transform().setPosition(pos);
    o->transform().setLocalScale({scale, scale, scale});
    auto* m = o->AddComponent<eng::SpriteMask>();
    m->sprite = s;
    return m;
  }

  // CG_TEST_SHOTS=DIR saves every drawn frame as DIR/<test>_<n>.png, to look at.
  void Draw() {
    engine->Tick(1.0f / 60);
    if (const char* dir = std::getenv("CG_TEST_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string path = std::string(dir) + "/" + info->test_suite_name() + "_" + info->name() + "_" +
                         std::to_string(shots++) + ".png";
      eng::WritePng(path, kW, kH, ctx->ReadPixels(), nullptr);
    }
  }
  // (x, y) in pixels from the bottom-left corner, like screen points.
  Rgba Pixel(int x, int y) {
    if (pixels.empty() || drawnFrame != engine->time().frameCount) {
      pixels = ctx->ReadPixels();
      drawnFrame = engine->time().frameCount;
    }
    const uint8_t* p = &pixels[(static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // World point to pixel for MakeCamera's view.
  static int PX(float wx) { return static_cast<int>(kW / 2 + wx * 20); }
  static int PY(float wy) { return static_cast<int>(kH / 2 + wy * 20); }

  std::unique_ptr<eng::HeadlessContext> ctx;
  std::unique_ptr<eng::Engine> engine;
  std::vector<std::string> savedLayers;
  std::vector<uint8_t> pixels;
  uint64_t drawnFrame = ~0ull;
  int shots = 0;
};

inline ::testing::AssertionResult Near(Rgba got, Rgba want, int tol = 6) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol &&
      std::abs(got.a - want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << "," << got.a
                                       << ") is not near (" << want.r << "," << want.g << "," << want.b << ","
                                       << want.a << ")";
}

}  // namespace cgtest
