/*
 * Drives the engine's asset, material, sprite, camera and animator code from outside, with an
 * Engine built fresh in each test. The two loading tests write small files into a scratch folder,
 * make it the asset root and load by relative name; a load that fails must give null and log an
 * error naming the culprit. The remaining tests build objects in code, change a transform,
 * material or parameter, and read the derived value back, so they show what is recomputed on a
 * read and what is shared between objects.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/render/Shader.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// A scratch assets root with a few files.
struct AssetDir {
  // The process id keeps test processes that run side by side apart. Tests in one process reuse
  // the same path, so the destructor has to empty it before the next one starts.
  fs::path root = fs::temp_directory_path() / ("cg_render_model_" + std::to_string(::getpid()));
  AssetDir() { fs::create_directories(root); }
  ~AssetDir() { fs::remove_all(root); }
  // The stream is a temporary: it closes at the end of the statement, so the text is in the file
  // before a loader opens it.
  void write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};
}  // namespace

TEST(RenderModel, PngLoadsAsTextureAndWholeTextureSprite) {
  AssetDir dir;
  // Two rows of four RGBA pixels. The top row is red, green, blue and a fully transparent grey; a
  // row takes 4 * 4 = 16 bytes, the stride passed to the writer below.
  const unsigned char px[2 * 4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0,  255, 255, 9,  9,  9,  0,
                                       1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11,  12,  13, 14, 15, 16};
  ASSERT_TRUE(stbi_write_png((dir.root / "a.png").c_str(), 4, 2, 4, px, 16));
  dir.write("broken.png", "not a png");
  Engine e;
  e.assets().setRoot(dir.root.string());
  auto* tex = e.assets().Load<Texture>("a.png");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 4);
  EXPECT_EQ(tex->height(), 2);
  EXPECT_EQ(tex->GetPixel(1, 0), (Color{0, 1, 0, 1}));  // row 0 is the top row of the file
  auto* sprite = e.assets().Load<Sprite>("a.png");
  ASSERT_TRUE(sprite);
  // Pointer equality: loading the sprite must reuse the texture already loaded from that file, not
  // decode a second one.
  EXPECT_EQ(sprite->texture.get(), tex);
  // 100 pixels make one world unit, so 4 x 2 pixels give a size of 0.04 x 0.02, centred on the
  // default pivot.
  EXPECT_EQ(sprite->bounds(), Bounds({0, 0, 0}, {0.04f, 0.02f, 0}));
  // With the pivot in the corner the centre moves by half the size, 0.04 / 2 = 0.02 and 0.02 / 2 =
  // 0.01. The bounds must follow a pivot changed after loading.
  sprite->pivot = {0, 0};
  EXPECT_EQ(sprite->bounds().center, (Vector3{0.02f, 0.01f, 0}));

  LogCapture log;
  EXPECT_EQ(e.assets().Load<Texture>("broken.png"), nullptr);
  EXPECT_EQ(e.assets().Load<Sprite>("missing.png"), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "broken.png"), 1);
  EXPECT_EQ(log.count(LogLevel::Error, "missing.png"), 1);
}

TEST(RenderModel, MaterialFilesAndPropertySheet) {
  AssetDir dir;
  dir.write("grey.mat.json", R"({"shader": "Unlit/Color", "floats": {"_FadeAmount": 0.25},
      "colors": {"_Color": [1, 0.5, 0, 1]}, "floatArrays": {"_ColorAnchors": [0, 1]}, "ints": {"_ColorCount": 2}})");
  // A string where a number belongs. One bad value must fail the whole load, and the error has to
  // give the section and the property.
  dir.write("bad.mat.json", R"({"shader": "Sprites/Default", "floats": {"_FadeAmount": "x"}})");
  Engine e;
  e.assets().setRoot(dir.root.string());
  auto* m = e.assets().Load<Material>("grey.mat.json");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shaderName(), "Unlit/Color");
  EXPECT_TRUE(m->shader());
  EXPECT_FLOAT_EQ(m->GetFloat("_FadeAmount"), 0.25f);
  EXPECT_EQ(m->color(), (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(m->GetFloatArray("_ColorAnchors"), (std::vector<float>{0, 1}));
  EXPECT_EQ(m->GetInt("_ColorCount"), 2);
  EXPECT_TRUE(m->HasProperty("_ColorCount"));
  EXPECT_FALSE(m->HasProperty("_Nope"));
  // An unset float reads as 0, the same as a stored zero; HasProperty tells the two apart.
  EXPECT_EQ(m->GetFloat("_Nope"), 0);

  LogCapture log;
  EXPECT_EQ(e.assets().Load<Material>("bad.mat.json"), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error, "floats._FadeAmount"), 1);
  EXPECT_EQ(Shader::Find("No/Such"), nullptr);
}

TEST(RenderModel, RendererOwnMaterialIsMadeOnceAndLeavesTheSharedOneAlone) {
  Engine e;
  auto* shared = e.assets().Add(std::make_unique<Material>("Unlit/Color"));
  shared->SetFloat("_FadeAmount", 0);
  auto* a = e.CreateObject("a")->AddComponent<SpriteRenderer>();
  auto* b = e.CreateObject("b")->AddComponent<SpriteRenderer>();
  a->setMaterial(shared);
  b->setMaterial(shared);
  // The first read of material() copies the shared material and installs the copy in this
  // renderer, which is why sharedMaterial() returns the copy from then on.
  Material* own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own);
  EXPECT_EQ(a->sharedMaterial(), own);
  own->SetFloat("_FadeAmount", 1);
  EXPECT_EQ(shared->GetFloat("_FadeAmount"), 0);
  // b makes its own copy here, from a shared material that the write through a has not touched.
  EXPECT_EQ(b->material()->GetFloat("_FadeAmount"), 0);
  a->setMaterial(shared);  // assigning replaces; the next read copies again
  EXPECT_EQ(a->material()->GetFloat("_FadeAmount"), 0);
  auto* none = e.CreateObject("c")->AddComponent<SpriteRenderer>();
  EXPECT_TRUE(none->material());  // a default material
}

TEST(RenderModel, SpriteBoundsFollowTheTransform) {
  Engine e;
  auto* tex = e.assets().Add(std::make_unique<Texture>(200, 100));
  Sprite* s = e.assets().Add(Sprite::Create(*tex));
  SceneObject* o = e.CreateObject("o");
  auto* sr = o->AddComponent<SpriteRenderer>();
  // Without a sprite the extents are zero, so callers need no null check first.
  EXPECT_EQ(sr->bounds().extents, (Vector3{}));
  sr->sprite = s;
  o->transform().setPosition({1, 2, 0});
  o->transform().setLocalScale({2, 3, 1});
  // 200 x 100 pixels are 2 x 1 units, so the unscaled extents are 1 and 0.5; scaling by 2 and 3
  // gives 2 and 1.5.
  Bounds b = sr->bounds();
  EXPECT_EQ(b.center, (Vector3{1, 2, 0}));
  EXPECT_EQ(b.extents, (Vector3{2, 1.5f, 0}));
  o->transform().setLocalScale({1, 1, 1});
  // A quarter turn swaps the extents to 0.5 and 1. The rotation brings rounding, hence the
  // tolerance.
  o->transform().setEulerAngles({0, 0, 90});
  b = sr->bounds();
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-5);
  EXPECT_NEAR(b.extents.y, 1.0f, 1e-5);
}

TEST(RenderModel, CameraConvertsBetweenScreenAndWorld) {
  Engine e;
  Screen::SetSize(720, 1280);
  // The untagged camera is created first, so main() cannot pass by returning whichever camera it
  // meets first.
  SceneObject* other = e.CreateObject("other");
  other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr);  // not tagged
  SceneObject* o = e.CreateObject("cam");
  o->setTag("MainCamera");
  o->transform().setPosition({10, 20, -10});
  auto* cam = o->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // Half the height of the view in world units. With aspect 720 / 1280 = 0.5625 the half width is
  // 4.5, which puts the lower-left corner at (5.5, 12).
  cam->orthographicSize = 8;
  EXPECT_FLOAT_EQ(cam->aspect(), 720.0f / 1280.0f);
  // Bottom-left pixel corner is the view's lower-left corner.
  Vector3 w = cam->ScreenToWorldPoint({0, 0, 10});
  EXPECT_NEAR(w.x, 10 - 8 * 0.5625f, 1e-4);
  EXPECT_NEAR(w.y, 20 - 8, 1e-4);
  // The z of a screen point is the distance in front of the camera: 10 units from z = -10 lands on
  // 0.
  EXPECT_NEAR(w.z, 0, 1e-4);
  Vector3 s = cam->WorldToScreenPoint({11, 19, 0});
  Vector3 back = cam->ScreenToWorldPoint(s);
  EXPECT_NEAR(back.x, 11, 1e-4);
  EXPECT_NEAR(back.y, 19, 1e-4);
  Ray r = cam->ScreenPointToRay({360, 640, 0});
  EXPECT_NEAR(r.origin.x, 10, 1e-4);
  EXPECT_EQ(r.direction, (Vector3{0, 0, 1}));
  // A set aspect replaces the one derived from the screen: the half width becomes 8 * 2 = 16, so
  // the right edge is at x = 26.
  cam->setAspect(2);
  EXPECT_NEAR(cam->ScreenToWorldPoint({720, 640, 0}).x, 10 + 16, 1e-4);
  // The tag alone is not enough; a disabled camera no longer counts as the main one.
  cam->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderModel, AnimatorBoolParameters) {
  Engine e;
  LogCapture log;
  auto* a = e.CreateObject("a")->AddComponent<Animator>();
  a->parameters = {{"CanClose", false}, {"Open", true}};
  EXPECT_FALSE(a->GetBool("CanClose"));
  EXPECT_TRUE(a->GetBool("Open"));
  a->SetBool("CanClose", true);
  EXPECT_TRUE(a->GetBool("CanClose"));
  // Setting an undeclared parameter must leave a warning that quotes its name, so a misspelt name
  // shows up in the log.
  a->SetBool("Nope", true);
  EXPECT_EQ(log.count(LogLevel::Warning, "'Nope'"), 1);
  SceneObject* copy = e.Clone(a->gameObject());
  EXPECT_FALSE(copy->GetComponent<Animator>()->GetBool("CanClose"));  // values start from the defaults
}
