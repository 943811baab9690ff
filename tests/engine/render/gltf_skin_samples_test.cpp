// The shared sample models' skins and morph targets: bent by hand, they draw
// bent; their skeletons' bounds hold the skinned mesh; a morph weight moves
// vertices. GLTF_SAMPLES_DIR as for the other sample tests (skipped when
// absent, a failure under CI=true). CG_TEST_SHOTS=DIR writes the bent
// figures' pictures there, to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/Animation.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/gl/RenderSystem.hpp"
#include "engine/platform/HeadlessContext.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/ImageDecode.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Screen.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// An empty variable counts as unset. The fallback is a folder beside the source tree, not inside
// it.
fs::path SamplesDir() {
  if (const char* d = std::getenv("GLTF_SAMPLES_DIR"); d && *d) return d;
  return fs::path(CG_SOURCE_DIR) / ".." / "shared" / "gltf-samples";
}

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// which has to be the test itself. Only the exact value "true" in CI turns the skip into a
// failure. It looks for the samples folder alone: a single model missing from it throws later, in
// Stage.
#define REQUIRE_SAMPLES()                                                                       \
  do {                                                                                          \
    if (!fs::is_directory(SamplesDir())) {                                                      \
      const char* ci = std::getenv("CI");                                                       \
      if (ci && std::string(ci) == "true") FAIL() << "no sample models at " << SamplesDir();    \
      GTEST_SKIP() << "no sample models at " << SamplesDir() << " (set GLTF_SAMPLES_DIR to run this)"; \
    }                                                                                           \
  } while (0)

// One model placed in a headless engine, framed by a camera on its front.
struct Stage {
  // One size for the context, the screen, the camera's aspect and the written pictures; changing
  // it also moves the pixel threshold of the bent cylinder test.
  static constexpr int kW = 240, kH = 320;
  std::unique_ptr<HeadlessContext> ctx;
  std::unique_ptr<Engine> engine;
  // Both point at objects the engine made, so they are dead once the engine is reset.
  SceneObject* copy = nullptr;
  Camera* cam = nullptr;
  // Capturing starts before the constructor's body, so what loading logs is caught as well.
  LogCapture quiet;

  explicit Stage(const std::string& model) {
    std::string why;
    ctx = HeadlessContext::Create(kW, kH, &why);
    if (!ctx) throw std::runtime_error("no headless OpenGL: " + why);
    engine = std::make_unique<Engine>();
    Screen::SetSize(kW, kH);
    engine->System<RenderSystem>().Attach(ctx.get());
    const fs::path dir = SamplesDir() / model / "glTF";
    // Throws when the model's folder does not exist. The template's name below is relative to this
    // root.
    engine->assets().setRoot(fs::canonical(dir).string());
    SceneObject* tpl = engine->assets().LoadTemplate(model + ".gltf");
    if (!tpl) throw std::runtime_error(model + " does not load");
    copy = engine->Clone(*tpl);
    // The models' own clips would pose the joints every frame: these tests pose them by hand.
    for (Animation* a : copy->GetComponentsInChildren<Animation>()) a->setEnabled(false);
  }
  ~Stage() {
    // The render system holds a bare pointer to the context, so the engine has to go first, while
    // the context still lives. Doing it here also tears the engine down before the log capture
    // ends.
    engine.reset();
    ctx.reset();
  }
  SkinnedMeshRenderer* skinned() {
    auto all = copy->GetComponentsInChildren<SkinnedMeshRenderer>();
    return all.empty() ? nullptr : all[0];
  }
  // Looks only among the joints that skins refer to, not through the whole hierarchy; the first
  // match wins, and null says that no skin has a joint of that name.
  Transform* bone(const std::string& name) {
    for (SkinnedMeshRenderer* r : copy->GetComponentsInChildren<SkinnedMeshRenderer>())
      for (const Ref<Transform>& b : r->bones)
        if (b && b->gameObject().name() == name) return b.get();
    return nullptr;
  }
  // Frames the bounds (in the pose they have now) and draws; the frame's pixels.
  std::vector<uint8_t> draw(const Bounds& b) {
    // The camera is placed by the first call alone, and later calls ignore their bounds. Two
    // pictures of one stage therefore differ by the pose and not by the framing.
    if (!cam) {
      auto* o = engine->CreateObject("Camera");
      cam = o->AddComponent<Camera>();
      cam->orthographic = false;
      cam->fieldOfView = 45;
      cam->backgroundColor = {0.15f, 0.15f, 0.2f, 1};
      // Half the 45 degree field of view, about 0.414. A half height of 1 needs a distance of 1 /
      // 0.414 = 2.41; a half width of 0.5 needs 0.5 / (0.414 * 0.75) = 1.61. The larger one wins,
      // and the box's half depth is added so that its near face fits too.
      const float t = std::tan(22.5f * math::Deg2Rad);
      const float dist = std::max(b.extents.y / t, b.extents.x / (t * kW / kH)) + b.extents.z;
      // The import mirrors z, so a model's front looks towards -z and the camera stands there,
      // with 15 percent to spare.
      o->transform().setPosition(b.center + Vector3{0, 0, -1} * (dist * 1.15f));
      o->transform().setRotation(Quaternion::LookRotation({0, 0, 1}));
      cam->nearClipPlane = std::max(0.01f, dist * 0.01f);
      cam->farClipPlane = dist * 4 + 10;
      auto* sun = engine->CreateObject("Sun");
      sun->transform().setRotation(Quaternion::LookRotation(Vector3{0.3f, -0.5f, 1}.normalized()));
      sun->AddComponent<Light>()->lightType = LightType::Directional;
      RenderSettings::Get().ambientLight = {0.45f, 0.45f, 0.45f, 1};
    }
    // One whole frame, which both applies the pose and draws it; the pixels have to be read after
    // it.
    engine->Tick(1.0f / 60);
    return ctx->ReadPixels();
  }
  void shot(const std::string& name, const std::vector<uint8_t>& px) {
    if (const char* dir = std::getenv("CG_TEST_SHOTS")) WritePng(std::string(dir) + "/" + name + ".png", kW, kH, px, nullptr);
  }
};

// Counts pixels, not bytes: the red, green and blue differences are summed and alpha is ignored. A
// change of 20 in each channel sums to 60 and does not count yet, which leaves slight shading
// differences out.
int ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
  return n;
}

// The skinned vertices in world space, by the CPU reference.
std::vector<Vector3> SkinnedWorld(const SkinnedMeshRenderer& r) {
  std::vector<Vector3> pos, nrm;
  // The points come out in the renderer's own space; the matrix below takes them to the world,
  // where bounds() is measured.
  SkinPoints(*r.mesh(), r.jointMatrices(), pos, nrm);
  const Matrix4x4 m = r.transform().localToWorldMatrix();
  for (Vector3& p : pos) p = m.MultiplyPoint(p);
  return pos;
}

// Allows for rounding: a half size of 2 grows by 0.001 + 0.0002. An empty list of points is held
// by any box.
bool Holds(const Bounds& b, const std::vector<Vector3>& pts) {
  Bounds grown = b;
  grown.extents = grown.extents + Vector3{1e-3f, 1e-3f, 1e-3f} + b.extents * 1e-4f;
  for (const Vector3& p : pts)
    if (!grown.Contains(p)) return false;
  return true;
}

TEST(GltfSkinSamples, RiggedSimpleWithItsJointRotatedDrawsBent) {
  REQUIRE_SAMPLES();
  Stage s("RiggedSimple");
  SkinnedMeshRenderer* r = s.skinned();
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->drawsSkinned());
  // A copy taken before the joint turns, so it stays the straight box for the comparison below.
  const Bounds bind = r->bounds();
  const std::vector<uint8_t> straight = s.draw(bind);
  Transform* tip = s.bone("Bone.001");
  ASSERT_TRUE(tip);
  // Multiplied from the left, the turn is about the world's z axis, whatever way the joint's own
  // axes point.
  tip->setRotation(Quaternion::Euler(0, 0, 70) * tip->rotation());  // about the view axis
  const std::vector<Vector3> bent = SkinnedWorld(*r);
  EXPECT_TRUE(Holds(r->bounds(), bent));
  EXPECT_FALSE(Holds(bind, bent)) << "the bent cylinder leaves its straight bounds";
  const std::vector<uint8_t> drawn = s.draw(bind);
  s.shot("RiggedSimple-bent", drawn);
  // A fiftieth of the picture, 1536 of its 76800 pixels.
  EXPECT_GT(ChangedPixels(straight, drawn), Stage::kW * Stage::kH / 50);
}

TEST(GltfSkinSamples, FiguresLoadSkinnedWithBoundsThatHoldTheirSkin) {
  REQUIRE_SAMPLES();
  for (const char* model : {"CesiumMan", "RiggedFigure"}) {
    SCOPED_TRACE(model);
    // A new engine and context for each model; the previous ones are gone by then, at the end of
    // the loop's body.
    Stage s(model);
    SkinnedMeshRenderer* r = s.skinned();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->drawsSkinned());
    EXPECT_EQ(r->bones.size(), 19u);
    const Bounds b = r->bounds();
    // A standing figure, a unit or two tall.
    EXPECT_GT(b.size().y, 0.8f);
    EXPECT_LT(b.size().y, 3.0f);
    EXPECT_LT(b.size().x, b.size().y);
    EXPECT_TRUE(Holds(b, SkinnedWorld(*r)));
    // A raised arm is still inside (and the box moves with it).
    Transform* shoulder = s.bone(std::string(model) == "CesiumMan" ? "Skeleton_arm_joint_R" : "arm_joint_R_1");
    ASSERT_TRUE(shoulder);
    const std::vector<uint8_t> before = s.draw(b);
    // Both pictures use the box from before the turn, and the camera is already fixed by the
    // first.
    shoulder->setRotation(Quaternion::Euler(0, 0, 80) * shoulder->rotation());
    EXPECT_TRUE(Holds(r->bounds(), SkinnedWorld(*r)));
    const std::vector<uint8_t> after = s.draw(b);
    s.shot(std::string(model) + "-arm", after);
    EXPECT_GT(ChangedPixels(before, after), 200);
  }
}

TEST(GltfSkinSamples, MorphWeightsMoveTheSampleMeshesVertices) {
  REQUIRE_SAMPLES();
  for (const char* model : {"AnimatedMorphCube", "SimpleMorph"}) {
    SCOPED_TRACE(model);
    Stage s(model);
    auto renderers = s.copy->GetComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 1u);
    MeshRenderer* r = renderers[0];
    Mesh* base = r->sharedMesh();
    ASSERT_EQ(base->blendShapes.size(), 2u);
    // The file may give default weights; with all of them zero, mesh() hands back the shared mesh
    // itself, which gives the test a known start.
    for (float& w : r->blendShapeWeights) w = 0;
    ASSERT_EQ(r->mesh(), base);
    r->SetBlendShapeWeight(0, 1);
    const Mesh* m = r->mesh();
    // A non-zero weight deforms a separate mesh, so the shared one still has the unmoved vertices
    // to compare with.
    ASSERT_NE(m, base);
    float moved = 0;
    for (size_t i = 0; i < m->vertices.size(); ++i) moved = std::max(moved, (m->vertices[i] - base->vertices[i]).magnitude());
    // The farthest moved vertex must travel over a twentieth of the box's diagonal, so rounding
    // alone cannot pass.
    EXPECT_GT(moved, base->bounds().size().magnitude() * 0.05f);
  }
}

}  // namespace
