// The main light's shadows and the 3D pass's anti-aliasing, drawn headless.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/Project.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "tests/engine/render/MeshFixture.hpp"

using namespace eng;
using cgtest::Rgba;

namespace {

class ShadowDrawing : public cgtest::MeshTest {
 protected:
  // A unit cube standing on a plane, lit from above on the -x side: its
  // shadow falls on the plane towards +x.
  void CubeOnPlane() {
    cam = MakePerspective({0, 5, -6}, {0.5f, 0, 0});
    RenderSettings& rs = RenderSettings::Get();
    rs.ambientLight = {0.1f, 0.1f, 0.1f, 1};
    rs.shadows = true;
    Material* white = Colored("Standard", Color::white());
    plane = AddMesh("Plane", Primitive(PrimitiveType::Plane), {0, 0, 0}, white);
    cube = AddMesh("Cube", Primitive(PrimitiveType::Cube), {0, 0.5f, 0}, white);
    sun = AddLight(LightType::Directional, {}, {1, -1, 0});
  }
  // The plane in the cube's shadow, and beside it (out of the shadow, same light).
  int Shaded() { return Sum(At(cam, {1.2f, 0, 0})); }
  int Beside() { return Sum(At(cam, {1.2f, 0, -1.6f})); }
  Camera* cam = nullptr;
  MeshRenderer *plane = nullptr, *cube = nullptr;
  Light* sun = nullptr;
};

TEST_F(ShadowDrawing, CubeShadowsThePlaneOnlyWhereTheLightIsBlocked) {
  for (LightShadows mode : {LightShadows::Soft, LightShadows::Hard}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TearDown();
    SetUp();
    CubeOnPlane();
    sun->shadows = mode;
    Draw();
    const int shaded = Shaded(), beside = Beside();
    EXPECT_GT(beside, 450);  // fully lit
    EXPECT_LT(shaded, beside / 2);
    EXPECT_GT(shaded, 60);  // the ambient light and the strength's remainder still reach it
    // Lit faces do not shadow themselves (no acne): the cube's top, the plane away from the cube.
    EXPECT_GT(Sum(At(cam, {0, 1, 0})), 450);
    EXPECT_GT(Sum(At(cam, {-1.5f, 0, 0})), 450);
    EXPECT_GT(Sum(At(cam, {2.5f, 0, 1.5f})), 450);
  }
}

struct NoShadowCase {
  const char* name;
  void (*turnOff)(ShadowDrawing&, MeshRenderer& plane, MeshRenderer& cube, Light& sun);
};

TEST_F(ShadowDrawing, NoShadowWhenTheReceiverTheCasterTheLightOrTheSceneSaysSo) {
  const NoShadowCase cases[] = {
      {"plane receives none", [](ShadowDrawing&, MeshRenderer& p, MeshRenderer&, Light&) { p.receiveShadows = false; }},
      {"cube casts none", [](ShadowDrawing&, MeshRenderer&, MeshRenderer& c, Light&) { c.castShadows = false; }},
      {"light has none", [](ShadowDrawing&, MeshRenderer&, MeshRenderer&, Light& l) { l.shadows = LightShadows::None; }},
      {"scene has none", [](ShadowDrawing&, MeshRenderer&, MeshRenderer&, Light&) { RenderSettings::Get().shadows = false; }},
      {"strength 0", [](ShadowDrawing&, MeshRenderer&, MeshRenderer&, Light&) { RenderSettings::Get().shadowStrength = 0; }},
      {"beyond the distance", [](ShadowDrawing&, MeshRenderer&, MeshRenderer&, Light&) { RenderSettings::Get().shadowDistance = 2; }},
  };
  for (const NoShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    CubeOnPlane();
    c.turnOff(*this, *plane, *cube, *sun);
    Draw();
    EXPECT_NEAR(Shaded(), Beside(), 6);
  }
}

class Antialiasing : public cgtest::MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    saved = Project::Current().msaa;
  }
  void TearDown() override {
    Project::Current().msaa = saved;
    MeshTest::TearDown();
  }
  std::vector<uint8_t> Frame(int samples) {
    Project::Current().msaa = samples;
    Draw();
    return ctx->ReadPixels();
  }
  // Pixels that are neither the white shape nor the black background.
  static int InBetween(const std::vector<uint8_t>& rgba) {
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > 20 && rgba[i] < 235;
    return n;
  }
  int saved = 0;
};

TEST_F(Antialiasing, SmoothsTheEdgesOf3DAndLeavesSpritesAsTheyWere) {
  // An unlit white cube turned on its corner: its edges are diagonal.
  MakePerspective({0, 0, -4}, {0, 0, 0});
  AddMesh("Cube", Primitive(PrimitiveType::Cube), {-1.5f, 0, 0}, Colored("Unlit/Texture", Color::white()))
      ->transform()
      .setRotation(Quaternion::Euler(0, 0, 30));
  // A turned sprite in the same frame, on the right.
  AddSprite("Sprite", MakeSprite(SolidTexture(Color::white()), 0.5f), {1.5f, 0, 0})
      ->transform()
      .setRotation(Quaternion::Euler(0, 0, 30));
  const auto plain = Frame(0), smooth = Frame(4);
  auto half = [](const std::vector<uint8_t>& rgba, bool right) {
    std::vector<uint8_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = right ? kW / 2 : 0; x < (right ? kW : kW / 2); ++x)
        for (int c = 0; c < 4; ++c) out.push_back(rgba[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)]);
    return out;
  };
  EXPECT_EQ(InBetween(half(plain, false)), 0);
  EXPECT_GT(InBetween(half(smooth, false)), 20);
  EXPECT_EQ(half(plain, true), half(smooth, true));  // the sprite's pixels do not move
}

TEST_F(Antialiasing, ResolvesIntoTheReducedWorldTarget) {
  // A camera with 3D at half the world scale: the multisampled pass resolves
  // into the small target, which is upscaled into the frame.
  MakePerspective({0, 0, -4}, {0, 0, 0});
  AddMesh("Cube", Primitive(PrimitiveType::Cube), {0, 0, 0}, Colored("Unlit/Texture", Color::white()));
  const auto full = Frame(4);
  engine->System<RenderSystem>().SetWorldScale(0.5f);
  const auto half = Frame(4);
  auto at = [](const std::vector<uint8_t>& rgba, int x, int y) { return rgba[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4]; };
  EXPECT_EQ(at(half, kW / 2, kH / 2), 255);  // the cube where it was
  EXPECT_EQ(at(half, 5, 5), 0);
  EXPECT_EQ(at(half, kW - 5, kH - 5), 0);
  EXPECT_EQ(at(full, kW / 2, kH / 2), 255);
  EXPECT_NE(half, full);
}

TEST_F(Antialiasing, LeavesA2DFrameUntouched) {
  MakeCamera();
  AddSprite("Sprite", MakeSprite(SolidTexture(Color::white()), 0.5f), {0, 0, 0})
      ->transform()
      .setRotation(Quaternion::Euler(0, 0, 30));
  EXPECT_EQ(Frame(0), Frame(4));
}

TEST_F(Antialiasing, TheProjectFileSetsTheSamplesAndRefusesABadCount) {
  const auto file = std::filesystem::temp_directory_path() / ("cg_msaa_" + std::to_string(::getpid()) + ".json");
  struct Case {
    const char* value;
    bool loads;
    int samples;
  };
  for (const Case& c : {Case{"4", true, 4}, Case{"0", true, 0}, Case{"-1", false, 7}, Case{"\"4\"", false, 7},
                        Case{"64", false, 7}}) {
    SCOPED_TRACE(c.value);
    std::ofstream(file) << "{\"msaa\": " << c.value << "}";
    Project::Current().msaa = 7;
    LogCapture log;
    EXPECT_EQ(Project::Current().Load(file.string()), c.loads);
    EXPECT_EQ(Project::Current().msaa, c.samples);
    EXPECT_EQ(log.count(LogLevel::Error, "msaa"), c.loads ? 0 : 1);
  }
  std::filesystem::remove(file);
}

}  // namespace
