#include "engine/render/Shader.hpp"
#include "tests/engine/render/MeshFixture.hpp"

using namespace eng;
using cgtest::Near;
using cgtest::Rgba;

namespace {

class MeshDrawing : public cgtest::MeshTest {};

TEST_F(MeshDrawing, LitCubeIsBrighterOnTheFaceTurnedToTheLight) {
  // Seen from the front right, above: faces -z, +x and +y show.
  Camera* cam = MakePerspective({2.5f, 2, -4}, {0, 0, 0});
  RenderSettings::Get().ambientLight = {0.1f, 0.1f, 0.1f, 1};
  AddMesh("Cube", Primitive(PrimitiveType::Cube), {0, 0, 0}, Colored("Standard", Color::white()));
  // Light travelling towards -x (slightly down and forward): the +x face takes it most.
  AddLight(LightType::Directional, {}, {-1, -0.2f, 0.3f});
  Draw();
  // Centres of the three visible faces of a unit cube, each half a unit from the middle, so the
  // samples stay clear of edges.
  Rgba lit = At(cam, {0.5f, 0, 0}), side = At(cam, {0, 0, -0.5f}), top = At(cam, {0, 0.5f, 0});
  // The light direction has a length of about 1.06, so the cosine is about 0.94 on +x, 0.28 on -z
  // and 0.19 on +y. That leaves ample room for a gap of 150 between the channel sums.
  EXPECT_GT(Sum(lit), Sum(side) + 150);
  EXPECT_GT(Sum(lit), Sum(top) + 150);
  EXPECT_GT(lit.r, 220);
  EXPECT_GE(side.r, 20);  // ambient and a little light
  EXPECT_TRUE(Near(Pixel(2, 2), {0, 0, 0, 255}));  // background around it
  EXPECT_EQ(engine->System<RenderSystem>().stats().meshes, 1);
}

TEST_F(MeshDrawing, PointLightReachesOnlyWithinItsRange) {
  Camera* cam = MakePerspective({0, 0, -6}, {0, 0, 0});
  // With no ambient light, a face the lamp does not reach is plain black and can be compared
  // exactly.
  RenderSettings::Get().ambientLight = Color::black();
  Material* white = Colored("Standard", Color::white());
  AddMesh("Near", Primitive(PrimitiveType::Cube), {-1.5f, 0, 0}, white);
  AddMesh("Far", Primitive(PrimitiveType::Cube), {1.5f, 0, 0}, white);
  Light* l = AddLight(LightType::Point, {-1.5f, 0, -2}, {0, 0, 1}, 2);
  // The near face centre is 1.5 from the light. The far one is 3 across and 1.5 deep, about 3.35
  // away, so it is just out of range. The far cube's left edge, at about 2.9, is still inside,
  // which is why the centre is sampled.
  l->range = 3;
  Draw();
  EXPECT_GT(At(cam, {-1.5f, 0, -0.5f}).r, 60);
  EXPECT_TRUE(Near(At(cam, {1.5f, 0, -0.5f}), {0, 0, 0, 255}));
}

// One pass of the fog test; the name only labels a failure in the trace.
struct FogCase {
  const char* name;
  FogMode mode;
};

TEST_F(MeshDrawing, FogTurnsAFarObjectTowardsTheFogColour) {
  for (FogCase fc : {FogCase{"linear", FogMode::Linear}, FogCase{"exponential", FogMode::Exponential},
                     FogCase{"exponential squared", FogMode::ExponentialSquared}}) {
    SCOPED_TRACE(fc.name);
    TearDown();
    SetUp();
    Camera* cam = MakePerspective({0, 0, 0}, {0, 0, 1});
    RenderSettings& rs = RenderSettings::Get();
    rs.fog = true;
    rs.fogMode = fc.mode;
    rs.fogColor = Color::blue();
    rs.fogStartDistance = 2;
    rs.fogEndDistance = 40;
    rs.fogDensity = 0.08f;
    Material* red = Colored("Unlit/Texture", Color::red());
    AddMesh("Near", Primitive(PrimitiveType::Cube), {-0.6f, 0, 2.5f}, red);
    auto* farCube = AddMesh("Far", Primitive(PrimitiveType::Cube), {12, 0, 60}, red);
    farCube->transform().setLocalScale({20, 20, 20});
    Draw();
    Rgba n = At(cam, {-0.6f, 0, 2}), f = At(cam, {12, 0, 50});
    EXPECT_GT(n.r, 170);
    EXPECT_LT(n.b, 130);  // fog mixes in linear: a little of it shows more once encoded
    EXPECT_LT(f.r, 40);
    EXPECT_GT(f.b, 215);
    rs.fog = false;
    Draw();
    EXPECT_TRUE(Near(At(cam, {12, 0, 50}), {255, 0, 0, 255}));
  }
}

TEST_F(MeshDrawing, SkyFillsTheEmptyPixelsAndOnlyThose) {
  Camera* cam = MakePerspective({0, 0, 0}, {0, 0, 1}, Color::red());
  Draw();
  EXPECT_TRUE(Near(Pixel(kW / 2, kH - 2), {255, 0, 0, 255}));  // no sky material: the background
  Material* sky = MakeMaterial("Skybox/Procedural");
  // None of the four sky colours contains red, while the background is pure red. Any red in a sky
  // pixel would therefore be background showing through.
  sky->SetColor("_HorizonColor", Color::green());
  sky->SetColor("_ZenithColor", Color::blue());
  sky->SetColor("_GroundColor", Color::black());
  sky->SetColor("_SunColor", Color::black());
  RenderSettings::Get().skybox = sky;
  AddMesh("Cube", Primitive(PrimitiveType::Cube), {0, 0, 5}, Colored("Unlit/Texture", Color::white()));
  Draw();
  // Column 2 lies at the picture's edge, clear of the cube in the middle. The camera looks level
  // along +z, so the middle row is the horizon.
  Rgba horizon = Pixel(2, kH / 2), up = Pixel(2, kH - 1), cube = At(cam, {0, 0, 4.5f});
  EXPECT_GT(horizon.g, 200);
  EXPECT_LT(horizon.b, 60);
  EXPECT_GT(up.b, 90);  // towards the zenith
  EXPECT_LT(up.g, horizon.g);
  EXPECT_LT(Pixel(2, 0).g, horizon.g);  // below the horizon: towards the ground
  EXPECT_TRUE(Near(cube, {255, 255, 255, 255}));  // the sky stays behind what is drawn
  EXPECT_EQ(up.r, 0);  // the background colour is covered everywhere
}

TEST_F(MeshDrawing, MaterialsArrayPutsMaterialIOnSubMeshI) {
  Camera* cam = MakePerspective({0, 0, -3}, {0, 0, 0});
  // Two quads side by side, one sub-mesh each.
  auto mesh = std::make_unique<Mesh>();
  mesh->vertices = {{-1.2f, -0.5f, 0}, {-0.2f, -0.5f, 0}, {-0.2f, 0.5f, 0}, {-1.2f, 0.5f, 0},
                    {0.2f, -0.5f, 0},  {1.2f, -0.5f, 0},  {1.2f, 0.5f, 0},  {0.2f, 0.5f, 0}};
  // Both quads use the same corner order, the second shifted by four vertices, so they face the
  // same way.
  mesh->indices = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
  // Each pair is the first index and the index count: the twelve indices split into two runs of
  // six.
  mesh->subMeshes = {{0, 6}, {6, 6}};
  mesh->RecalculateNormals();
  mesh->Apply();
  ASSERT_EQ(mesh->Validate(), "");
  // The asset store takes over the mesh and gives back the plain pointer that the renderer uses.
  Mesh* m = engine->assets().Add(std::move(mesh));
  MeshRenderer* r = AddMesh("Two", m, {0, 0, 0});
  Material* red = Colored("Unlit/Texture", Color::red());
  Material* green = Colored("Unlit/Texture", Color::green());
  r->setSharedMaterials({red, green});
  Draw();
  EXPECT_TRUE(Near(At(cam, {-0.7f, 0, 0}), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(At(cam, {0.7f, 0, 0}), {0, 255, 0, 255}));

  // The array read is a copy: changing it changes nothing until assigned back.
  std::vector<Material*> ms = r->sharedMaterials();
  ms[1] = Colored("Unlit/Texture", Color::blue());
  Draw();
  EXPECT_TRUE(Near(At(cam, {0.7f, 0, 0}), {0, 255, 0, 255}));
  r->setSharedMaterials(ms);
  Draw();
  EXPECT_TRUE(Near(At(cam, {0.7f, 0, 0}), {0, 0, 255, 255}));

  // One material for two sub-meshes: the last one serves the rest.
  r->setSharedMaterials({green});
  Draw();
  EXPECT_TRUE(Near(At(cam, {-0.7f, 0, 0}), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(At(cam, {0.7f, 0, 0}), {0, 255, 0, 255}));
}

TEST_F(MeshDrawing, RepeatedMeshesDrawInOneCallAndNearerOpaqueHidesFarther) {
  Camera* cam = MakePerspective({0, 0, -12}, {0, 0, 0});
  Material* white = Colored("Unlit/Texture", Color::white());
  Material* red = Colored("Unlit/Texture", Color::red());
  // Fifteen columns one unit apart and four rows 1.2 apart. At half size each cube spans 0.25 to
  // either side of its centre, which leaves gaps to look through.
  for (int i = 0; i < 60; ++i)
    AddMesh("C", Primitive(PrimitiveType::Cube), {-7 + (i % 15) * 1.0f, -2 + (i / 15) * 1.2f, 0}, white)
        ->transform()
        .setLocalScale({0.5f, 0.5f, 0.5f});
  // Made first but farther: the nearer white cube in front must win on depth.
  AddMesh("Behind", Primitive(PrimitiveType::Cube), {0, -2 + 1.2f * 2, 2}, red)->transform().setLocalScale({3, 3, 1});
  Draw();
  const RenderStats& st = engine->System<RenderSystem>().stats();
  EXPECT_EQ(st.meshes, 61);
  // One call for the sixty cubes sharing mesh and material, one for the red cube with its own
  // material.
  EXPECT_EQ(st.meshDrawCalls, 2);
  // Cube 37 stands in column 7 of row 2, at (0, 0.4), with its front at z = -0.25.
  EXPECT_TRUE(Near(At(cam, {0, -2 + 1.2f * 2, -0.25f}), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(At(cam, {0.5f, -2 + 1.2f * 2, 1.5f}), {255, 0, 0, 255}));  // between cubes: the red one
}

TEST_F(MeshDrawing, TransparentMeshBlendsOverOpaqueAndSpritesDrawOverBoth) {
  Camera* cam = MakePerspective({0, 0, -5}, {0, 0, 0});
  AddMesh("Back", Primitive(PrimitiveType::Cube), {0, 0, 1}, Colored("Unlit/Texture", Color::red()))
      ->transform()
      .setLocalScale({4, 4, 1});
  Material* glass = Colored("Unlit/Texture", {0, 0, 1, 0.5f});
  // Blending needs the colour behind it to be in the picture already, so the glass is given a
  // queue that draws after the opaque cube.
  glass->renderQueue = 3000;
  AddMesh("Glass", Primitive(PrimitiveType::Quad), {-0.5f, 0, -1}, glass);
  // A sprite farther than everything still draws over the 3D (sprites come after).
  AddSprite("Sprite", MakeSprite(SolidTexture(Color::green()), 0.5f), {0.6f, 0.6f, 3});
  Draw();
  Rgba blended = At(cam, {-0.5f, 0, -1});
  // Half of blue over half of red: 0.5 x 255 is about 128 in both channels.
  EXPECT_NEAR(blended.r, 128, 8);
  EXPECT_NEAR(blended.b, 128, 8);
  EXPECT_TRUE(Near(At(cam, {0.6f, 0.6f, 3}), {0, 255, 0, 255}));
}

// A half-transparent red quad over a green background, per alpha mode: the
// colour drawn and the alpha written into the frame.
TEST_F(MeshDrawing, AlphaModesDecideWhatAQuadWritesAndWhetherItBlends) {
  struct Case {
    const char* name;
    int mode;  // -1: the material names none
    float cutoff;
    int queue;
    Rgba want;
  } cases[] = {{"opaque ignores alpha", 0, 0.5f, -1, {255, 0, 0, 255}},
               {"mask below the cutoff: discarded", 1, 0.5f, -1, {0, 255, 0, 255}},
               {"mask above the cutoff: opaque", 1, 0.3f, -1, {255, 0, 0, 255}},
               {"blend", 2, 0.5f, -1, {102, 153, 0, 255}},
               {"no mode, opaque queue", -1, 0.5f, -1, {255, 0, 0, 255}},
               {"no mode, transparent queue", -1, 0.5f, 3000, {102, 153, 0, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Camera* cam = MakePerspective({0, 0, -3}, {0, 0, 0}, Color::green());
    Material* m = Colored("Unlit/Texture", {1, 0, 0, 0.4f});
    if (c.mode >= 0) m->SetInt("_AlphaMode", c.mode);
    m->SetFloat("_Cutoff", c.cutoff);
    m->renderQueue = c.queue;
    AddMesh("Quad", Primitive(PrimitiveType::Quad), {0, 0, 0}, m);
    Draw();
    EXPECT_TRUE(Near(At(cam, {0, 0, 0}), c.want, 4));
  }
}

// Seen from behind: culled unless double-sided, and then lit as its front
// is (the normal flipped towards the viewer), not left in the dark.
TEST_F(MeshDrawing, DoubleSidedQuadShowsItsBackLitWithTheFlippedNormal) {
  Camera* cam = MakePerspective({0, 0, 3}, {0, 0, 0});
  RenderSettings::Get().ambientLight = Color::black();
  Material* m = Colored("Standard", Color::white());
  AddMesh("Quad", Primitive(PrimitiveType::Quad), {0, 0, 0}, m);
  AddLight(LightType::Directional, {}, {0, 0, -1});  // shining on the back, towards the camera's side
  Draw();
  EXPECT_TRUE(Near(At(cam, {0, 0, 0}), {0, 0, 0, 255}));  // culled: the background
  m->SetInt("_Cull", 0);
  Draw();
  Rgba back = At(cam, {0, 0, 0});
  EXPECT_GT(back.r, 200);
  EXPECT_EQ(engine->System<RenderSystem>().stats().meshes, 1);
}

// A 2 x 1 texture (red | blue) tiled twice across a quad by its _ST: each
// wrap mode repeats, stretches the edge or mirrors it.
TEST_F(MeshDrawing, WrapModesAndTheTextureTransformTileAQuad) {
  Camera* cam = MakePerspective({0, 0, -1.2f}, {0, 0, 0});
  auto tex = std::make_unique<Texture>(2, 1, Color::red());
  tex->SetPixel(1, 0, Color::blue());
  tex->filterMode = FilterMode::Point;
  Texture* t = engine->assets().Add(std::move(tex));
  Material* m = Colored("Unlit/Texture", Color::white());
  m->SetTexture("_MainTex", t);
  m->SetVector("_MainTex_ST", {2, 1, 0, 0});
  AddMesh("Quad", Primitive(PrimitiveType::Quad), {0, 0, 0}, m);
  const Rgba r{255, 0, 0, 255}, b{0, 0, 255, 255};
  struct Case {
    TextureWrapMode mode;
    Rgba quarters[4];  // left to right
  } cases[] = {{TextureWrapMode::Repeat, {r, b, r, b}},
               {TextureWrapMode::Clamp, {r, b, b, b}},
               {TextureWrapMode::Mirror, {r, b, b, r}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    t->wrapModeU = c.mode;
    Draw();
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(Near(At(cam, {-0.375f + 0.25f * q, 0, 0}), c.quarters[q])) << q;
  }
  // An offset of half a tile turns the pattern by one quarter.
  t->wrapModeU = TextureWrapMode::Repeat;
  m->SetVector("_MainTex_ST", {2, 1, 0.5f, 0});
  Draw();
  EXPECT_TRUE(Near(At(cam, {-0.375f, 0, 0}), b));
}

// Black | white, filtered: an sRGB texture is decoded before filtering, so
// the middle is the linear half (188 once encoded), not the encoded half (128).
TEST_F(MeshDrawing, SrgbTexturesFilterInLinear) {
  Camera* cam = MakePerspective({0, 0, -1.2f}, {0, 0, 0});
  auto tex = std::make_unique<Texture>(2, 1, Color::black());
  tex->SetPixel(1, 0, Color::white());
  Texture* t = engine->assets().Add(std::move(tex));
  Material* m = Colored("Unlit/Texture", Color::white());
  m->SetTexture("_MainTex", t);
  AddMesh("Quad", Primitive(PrimitiveType::Quad), {0, 0, 0}, m);
  Draw();
  EXPECT_NEAR(At(cam, {0, 0, 0}).r, 128, 12);
  t->sRGB = true;
  Draw();
  EXPECT_NEAR(At(cam, {0, 0, 0}).r, 188, 12);
  EXPECT_TRUE(Near(At(cam, {0.45f, 0, 0}), {255, 255, 255, 255}, 8));  // white stays white
}

TEST_F(MeshDrawing, MeshWithAnUnknownOrSpriteShaderDrawsLitWithOneError) {
  MakePerspective({0, 0, -3}, {0, 0, 0});
  LogCapture log;
  AddMesh("A", Primitive(PrimitiveType::Cube), {-0.8f, 0, 0}, MakeMaterial("No/Such"));
  AddMesh("B", Primitive(PrimitiveType::Cube), {0.8f, 0, 0}, MakeMaterial("Sprites/Default"));
  // Two frames, so an error repeated per frame would be counted twice.
  Draw();
  Draw();
  EXPECT_EQ(log.count(LogLevel::Error, "No/Such"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "does not draw meshes"), 1);
  // Both meshes still count as drawn; a bad shader changes the look but does not drop the mesh.
  EXPECT_EQ(engine->System<RenderSystem>().stats().meshes, 2);
}

TEST_F(MeshDrawing, BrokenMeshIsRefusedWithOneError) {
  MakePerspective({0, 0, -3}, {0, 0, 0});
  auto mesh = std::make_unique<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Index 7 points past the three vertices.
  mesh->indices = {0, 1, 7};
  mesh->Apply();
  // Capture starts after Apply, so the single error counted comes from adding or drawing the mesh,
  // not from filling it.
  LogCapture log;
  AddMesh("Broken", engine->assets().Add(std::move(mesh)), {0, 0, 0});
  Draw();
  Draw();
  EXPECT_EQ(log.count(LogLevel::Error, "out of range"), 1);
  EXPECT_EQ(engine->System<RenderSystem>().stats().meshes, 0);
}

}  // namespace
