/*
 * Checks 3D meshes, their materials, the scene's render settings and the perspective camera,
 * partly on objects built in code and partly on files loaded from disk. For the file cases a
 * temporary folder is filled with JSON, the engine's asset root is pointed at it, and the loaded
 * values are read back from components, materials and RenderSettings. The scene loader has to be
 * installed and the root set before a scene is loaded. Render settings are reached through one
 * shared accessor, so they follow whichever scene is current. Bad files must fail with a single
 * logged error that names the faulty setting.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Texture.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A folder for one test's asset files, named after the process so that test programs running side
// by side don't share it. The destructor deletes it with everything inside. Tests declare it
// before the engine, so the engine is destroyed first, while its files still exist.
struct AssetDir {
  fs::path root = fs::temp_directory_path() / ("cg_mesh_model_" + std::to_string(::getpid()));
  AssetDir() { fs::create_directories(root); }
  ~AssetDir() { fs::remove_all(root); }
  void write(const std::string& rel, const std::string& text) const {
    fs::create_directories((root / rel).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(root / rel) << text;
  }
};

// Extents are half sizes, as in the mesh's bounds: a plane with extent 5 is 10 units wide. closed
// says whether the shape encloses its centre, which decides how the winding test finds the outward
// direction.
struct PrimitiveCase {
  PrimitiveType type;
  Vector3 extents;
  bool closed;
};

// Runs the same checks on each listed primitive: valid, one normal and one uv per vertex, the
// right size, centred on the origin, and no triangle facing inward.
TEST(MeshModel, PrimitivesAreValidSizedAndWoundOutward) {
  for (PrimitiveCase c : {PrimitiveCase{PrimitiveType::Plane, {5, 0, 5}, false},
                          PrimitiveCase{PrimitiveType::Quad, {0.5f, 0.5f, 0}, false},
                          PrimitiveCase{PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}, true},
                          PrimitiveCase{PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}, true},
                          PrimitiveCase{PrimitiveType::Cylinder, {0.5f, 1, 0.5f}, true},
                          PrimitiveCase{PrimitiveType::Capsule, {0.5f, 1, 0.5f}, true}}) {
    auto m = Mesh::CreatePrimitive(c.type);
    SCOPED_TRACE(m->name());
    EXPECT_EQ(m->Validate(), "");
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    EXPECT_EQ(m->uv.size(), m->vertices.size());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds().extents[k], c.extents[k], 1e-3f);
    EXPECT_NEAR(m->bounds().center.magnitude(), 0, 1e-3f);
    // Clockwise seen from outside: the face normal (b - a) x (c - a) points away from the centre.
    int inward = 0;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      Vector3 a = m->vertices[m->indices[i]], b = m->vertices[m->indices[i + 1]], d = m->vertices[m->indices[i + 2]];
      Vector3 f = Vector3::Cross(b - a, d - a);
      // A closed shape is convex and centred on the origin, so the middle of a triangle, seen from
      // the origin, points outward. A plane or quad passes through the origin, where that
      // direction says nothing, so the vertex normal is used.
      Vector3 out = c.closed ? (a + b + d) * (1.0f / 3) : m->normals[m->indices[i]];
      // The small margin keeps rounding errors and triangles without area, whose cross product is
      // zero, from counting as inward.
      if (Vector3::Dot(f, out) < -1e-6f) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
}

TEST(MeshModel, PrimitivesByPathAreSharedAndUnknownPathsFail) {
  Engine e;
  Mesh* cube = Mesh::Primitive(PrimitiveType::Cube);
  ASSERT_TRUE(cube);
  // Compares pointers: the path and the enum value must lead to the same mesh, not to two equal
  // ones.
  EXPECT_EQ(e.assets().Load<Mesh>("primitives/Cube"), cube);
  // Capturing starts after the load that succeeds, so the count covers the unknown path alone.
  LogCapture log;
  EXPECT_EQ(e.assets().Load<Mesh>("primitives/Teapot"), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "primitives/Teapot"), 1);
}

// Starts from a valid triangle and brings in one fault at a time, clearing it before the next, so
// each message can come only from the fault just made.
TEST(MeshModel, ValidateNamesTheFault) {
  Mesh m;
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.indices = {0, 1, 2};
  EXPECT_EQ(m.Validate(), "");
  // One normal for three vertices.
  m.normals = {{0, 0, 1}};
  EXPECT_NE(m.Validate().find("normals"), std::string::npos);
  m.normals.clear();
  // The first range uses up all three indices; the second starts at 3 and would run to 6.
  m.subMeshes = {{0, 3}, {3, 3}};
  EXPECT_NE(m.Validate().find("sub-mesh"), std::string::npos);
  m.subMeshes.clear();
  // Three vertices have the numbers 0 to 2, so 3 is one too many.
  m.indices = {0, 1, 3};
  EXPECT_NE(m.Validate().find("out of range"), std::string::npos);
}

// sharedMaterials gives the assets themselves, while materials() swaps in copies that belong to
// this renderer. Changing a copy must not reach the asset, which other renderers may use as well.
TEST(MeshModel, MaterialsArrayCopiesAndInstancesFollowTheSpriteRule) {
  Engine e;
  auto* a = e.assets().Add(std::make_unique<Material>("Standard"));
  auto* b = e.assets().Add(std::make_unique<Material>("Unlit/Texture"));
  auto* r = e.CreateObject("m")->AddComponent<MeshRenderer>();
  r->setSharedMaterials({a, b});
  EXPECT_EQ(r->sharedMaterials(), (std::vector<Material*>{a, b}));
  EXPECT_EQ(r->sharedMaterial(), a);
  // An index past the end gives the last material, so a mesh with more sub-meshes than materials
  // still has something to draw with.
  EXPECT_EQ(r->sharedMaterialAt(5), b);
  std::vector<Material*> own = r->materials();
  ASSERT_EQ(own.size(), 2u);
  // The copies are new objects but keep their source's slot and shader.
  EXPECT_NE(own[0], a);
  EXPECT_NE(own[1], b);
  EXPECT_EQ(own[1]->shaderName(), "Unlit/Texture");
  EXPECT_EQ(r->materials(), own);  // made once
  own[1]->setColor(Color::red());
  EXPECT_EQ(b->color(), Color::white());
  EXPECT_EQ(r->sharedMaterials(), own);  // the copies are now what it draws with
  // Assigning materials drops the earlier copies; the next call to materials() copies b afresh and
  // doesn't bring back own[1], which is red by now.
  r->setMaterials({b});
  EXPECT_EQ(r->materialCount(), 1);
  EXPECT_NE(r->materials()[0], b);  // a new copy of the newly assigned one
}

TEST(MeshModel, SceneFileSetsMeshMaterialsAndRenderSettings) {
  AssetDir dir;
  dir.write("materials/red.mat.json", R"({"shader": "Standard", "colors": {"_Color": [1, 0, 0, 1]}})");
  dir.write("materials/sky.mat.json", R"({"shader": "Skybox/Procedural"})");
  // The null in the materials list is deliberate: it must keep its slot, so the renderer still
  // counts two materials.
  dir.write("scenes/a.scene.json", R"({"name": "A",
    "renderSettings": {"fog": true, "fogMode": 1, "fogColor": [0, 0, 1, 1], "fogStartDistance": 5,
                       "fogEndDistance": 50, "skybox": "materials/sky.mat.json", "ambientLight": [0.2, 0.2, 0.2, 1]},
    "objects": [{"name": "Box", "components": [
      {"type": "MeshFilter", "mesh": "primitives/Cube"},
      {"type": "MeshRenderer", "materials": ["materials/red.mat.json", null]}]}]})");
  dir.write("scenes/bad.scene.json", R"({"name": "Bad", "renderSettings": {"fogMode": 7}, "objects": []})");
  Engine e;
  // Has to come before the first scene load, as does setting the root that the relative paths
  // start from.
  InstallSceneFileLoader(e);
  e.assets().setRoot(dir.root.string());
  ASSERT_TRUE(e.LoadSceneFileNow("scenes/a.scene.json"));
  RenderSettings& rs = RenderSettings::Get();
  EXPECT_TRUE(rs.fog);
  EXPECT_EQ(rs.fogMode, FogMode::Linear);
  EXPECT_EQ(rs.fogColor, Color::blue());
  EXPECT_FLOAT_EQ(rs.fogEndDistance, 50);
  ASSERT_TRUE(rs.skybox);
  EXPECT_EQ(rs.skybox->shaderName(), "Skybox/Procedural");
  // Linear fog keeps (end - distance) / (end - start) of the colour: (50 - 27.5) / (50 - 5) = 0.5.
  EXPECT_FLOAT_EQ(rs.FogKeep(27.5f), 0.5f);
  SceneObject* box = e.Find("Box");
  ASSERT_TRUE(box);
  auto* r = box->GetComponent<MeshRenderer>();
  ASSERT_EQ(r->materialCount(), 2);
  EXPECT_EQ(r->sharedMaterial()->color(), Color::red());
  // The mesh is set on the MeshFilter beside the renderer; the renderer finds it through their
  // common object.
  EXPECT_EQ(r->mesh(), e.assets().Load<Mesh>("primitives/Cube"));

  LogCapture log;
  // Fog mode 7 is no value of the enum. The load has to fail before it touches the settings now in
  // force.
  EXPECT_FALSE(e.LoadSceneFileNow("scenes/bad.scene.json"));
  EXPECT_EQ(log.count(LogLevel::Error, "renderSettings"), 1);
  EXPECT_TRUE(RenderSettings::Get().fog);  // the loaded scene and its settings stay
  // A new scene without settings starts from the defaults.
  e.NewScene("Empty", -1);
  EXPECT_FALSE(RenderSettings::Get().fog);
}

// A texture named with settings in a material file takes them (so a road can
// tile its texture); a wrong setting fails the material with its path.
TEST(MeshModel, MaterialFileSetsItsTexturesSampling) {
  AssetDir dir;
  // Made by hand because stbi_write_png doesn't create folders; write() does so only for the text
  // files.
  fs::create_directories(dir.root / "sprites");
  const unsigned char px[4] = {255, 255, 255, 255};
  stbi_write_png((dir.root / "sprites/road.png").c_str(), 1, 1, 4, px, 4);
  dir.write("materials/road.mat.json", R"({"shader": "Standard", "vectors": {"_MainTex_ST": [1, 20, 0, 0]},
    "textures": {"_MainTex": {"path": "sprites/road.png", "wrapModeU": "Mirror", "wrapModeV": "Repeat",
                              "filterMode": "Trilinear", "sRGB": true}}})");
  dir.write("materials/bad.mat.json", R"({"textures": {"_MainTex": {"path": "sprites/road.png", "wrap": "Repeat"}}})");
  dir.write("materials/nopath.mat.json", R"({"textures": {"_MainTex": {"wrapModeU": "Repeat"}}})");
  dir.write("materials/badmode.mat.json", R"({"textures": {"_MainTex": {"path": "sprites/road.png", "wrapModeU": "Tile"}}})");
  Engine e;
  e.assets().setRoot(dir.root.string());
  auto* road = e.assets().Load<Material>("materials/road.mat.json");
  ASSERT_TRUE(road);
  Texture* t = road->GetTexture("_MainTex");
  ASSERT_TRUE(t);
  // The settings go onto the one texture shared by everyone who loads this path, not onto a copy
  // private to the material.
  EXPECT_EQ(t, e.assets().Load<Texture>("sprites/road.png"));  // the file's one texture
  EXPECT_EQ(t->wrapModeU, TextureWrapMode::Mirror);
  EXPECT_EQ(t->wrapModeV, TextureWrapMode::Repeat);
  EXPECT_EQ(t->filterMode, FilterMode::Trilinear);
  EXPECT_TRUE(t->sRGB);
  EXPECT_EQ(road->GetVector("_MainTex_ST"), (Vector4{1, 20, 0, 0}));
  // Three ways to get it wrong: an unknown key, settings without a path, and a value that isn't a
  // wrap mode. An unknown key has to be refused, not ignored, or a misspelt setting would go
  // unnoticed.
  for (auto [file, says] : {std::pair{"materials/bad.mat.json", "textures._MainTex.wrap: unknown texture setting"},
                            std::pair{"materials/nopath.mat.json", "textures._MainTex: expected \"path\""},
                            std::pair{"materials/badmode.mat.json", "textures._MainTex.wrapModeU"}}) {
    SCOPED_TRACE(file);
    LogCapture log;
    EXPECT_FALSE(e.assets().Load<Material>(file));
    EXPECT_EQ(log.count(LogLevel::Error, says), 1);
  }
}

TEST(MeshModel, SceneFileSetsShadowsAndTheWindowAspect) {
  AssetDir dir;
  // Every setting here differs from its default, so a value that wasn't read would show. The
  // defaults are checked further down, after a new scene has replaced this one.
  dir.write("scenes/a.scene.json", R"({"name": "A",
    "renderSettings": {"shadows": true, "shadowStrength": 0.5, "shadowDistance": 25, "windowAspect": [0.4, 0.6]},
    "objects": [{"name": "Box", "components": [
      {"type": "MeshFilter", "mesh": "primitives/Cube"},
      {"type": "MeshRenderer", "castShadows": false, "receiveShadows": false}]},
      {"name": "Sun", "components": [{"type": "Light", "lightType": "Directional", "shadows": "Hard"}]}]})");
  Engine e;
  InstallSceneFileLoader(e);
  e.assets().setRoot(dir.root.string());
  ASSERT_TRUE(e.LoadSceneFileNow("scenes/a.scene.json"));
  const RenderSettings& rs = RenderSettings::Get();
  EXPECT_TRUE(rs.shadows);
  EXPECT_FLOAT_EQ(rs.shadowStrength, 0.5f);
  EXPECT_FLOAT_EQ(rs.shadowDistance, 25);
  EXPECT_EQ(rs.windowAspect, (Vector2{0.4f, 0.6f}));
  auto* r = e.Find("Box")->GetComponent<MeshRenderer>();
  EXPECT_FALSE(r->castsShadows());
  EXPECT_FALSE(r->receivesShadows());
  EXPECT_EQ(e.Find("Sun")->GetComponent<Light>()->shadows, LightShadows::Hard);
  // Defaults: off for the scene, on for renderers, soft for lights, a window of any shape.
  e.NewScene("Empty", -1);
  EXPECT_FALSE(RenderSettings::Get().shadows);
  EXPECT_EQ(RenderSettings::Get().windowAspect, (Vector2{0, 0}));
  SceneObject* fresh = e.CreateObject("Fresh");
  auto* fr = fresh->AddComponent<MeshRenderer>();
  EXPECT_TRUE(fr->castShadows && fr->receiveShadows);
  EXPECT_EQ(fresh->AddComponent<Light>()->shadows, LightShadows::Soft);

  // Each line breaks one rule: strength above 1, distance of zero, a window range whose first
  // number is larger than its second, and a negative bound.
  for (const char* bad : {R"("shadowStrength": 1.5)", R"("shadowDistance": 0)", R"("windowAspect": [0.6, 0.5])",
                          R"("windowAspect": [-1, 0])"}) {
    SCOPED_TRACE(bad);
    // The fragment is spliced into an otherwise valid scene, so it is the only reason the load can
    // fail.
    dir.write("scenes/bad.scene.json", std::string(R"({"name": "Bad", "renderSettings": {)") + bad + "}, \"objects\": []}");
    LogCapture log;
    EXPECT_FALSE(e.LoadSceneFileNow("scenes/bad.scene.json"));
    EXPECT_EQ(log.count(LogLevel::Error, "renderSettings"), 1);
  }
}

TEST(MeshModel, PerspectiveRaysAndScreenPointsAtADepth) {
  Engine e;
  // Screen points are in pixels, so the size must be fixed first: (100, 50) is then the centre.
  // The uneven sides would reveal a mix-up of width and height.
  Screen::SetSize(200, 100);
  auto* o = e.CreateObject("cam");
  // The camera is moved and turned so that code which forgot its position or rotation would not
  // pass by luck.
  o->transform().setPosition({1, 2, -10});
  o->transform().setRotation(Quaternion::Euler(0, 30, 0));
  auto* cam = o->AddComponent<Camera>();
  cam->orthographic = false;
  Ray centre = cam->ScreenPointToRay({100, 50, 0});
  EXPECT_NEAR(Vector3::Dot(centre.direction, o->transform().forward()), 1, 1e-5f);
  // The third number of a screen point is a depth in world units, and the way back has to return
  // the same 7 along with the pixel.
  Vector3 w = cam->ScreenToWorldPoint({30, 80, 7});
  Vector3 back = cam->WorldToScreenPoint(w);
  EXPECT_NEAR(back.x, 30, 1e-3f);
  EXPECT_NEAR(back.y, 80, 1e-3f);
  EXPECT_NEAR(back.z, 7, 1e-4f);
  // The point lies on the ray through the same screen point.
  Ray ray = cam->ScreenPointToRay({30, 80, 0});
  Vector3 toW = (w - ray.origin).normalized();
  // Both vectors have length 1, so a dot product of 1 means they point the same way.
  EXPECT_NEAR(Vector3::Dot(toW, ray.direction), 1, 1e-5f);
  // The projection maps the near and far planes to -1 and +1.
  Matrix4x4 p = cam->projectionMatrix();
  // Applies the matrix's third and fourth rows to a point straight ahead, where x and y are 0, and
  // then divides by w as the graphics pipeline does. Distances in front of the camera are positive
  // z here.
  auto ndcZ = [&](float z) {
    float cz = p.at(2, 2) * z + p.at(2, 3), cw = p.at(3, 2) * z + p.at(3, 3);
    return cz / cw;
  };
  EXPECT_NEAR(ndcZ(cam->nearClipPlane), -1, 1e-4f);
  EXPECT_NEAR(ndcZ(cam->farClipPlane), 1, 1e-3f);
}

}  // namespace
