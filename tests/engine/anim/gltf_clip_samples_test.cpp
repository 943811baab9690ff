// The shared sample models' animations (test data, never copied into
// assets/): InterpolationTest's STEP holds and its LINEAR and CUBICSPLINE
// channels hit their keys; BoxAnimated and RiggedSimple move their nodes.
// Found through GLTF_SAMPLES_DIR (default: ../shared/gltf-samples beside
// the repository); skipped when absent, except under CI=true.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/anim/Animation.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

struct GltfClipSamples : ::testing::Test {
  Engine e;
  void SetUp() override {
    fs::path dir = fs::path(CG_SOURCE_DIR) / ".." / "shared" / "gltf-samples";
    if (const char* env = std::getenv("GLTF_SAMPLES_DIR"); env && *env) dir = env;
    if (!fs::is_directory(dir)) {
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true") FAIL() << "no sample models at " << dir << " (set GLTF_SAMPLES_DIR)";
      GTEST_SKIP() << "no sample models at " << dir << " (set GLTF_SAMPLES_DIR to run this)";
    }
    e.assets().setRoot(fs::canonical(dir).string());
  }
  // A placed copy of the model, its Animation playing `clip` `t` seconds in.
  SceneObject& At(const std::string& model, const std::string& clip, float t) {
    SceneObject* tpl = e.assets().LoadTemplate(model);
    EXPECT_NE(tpl, nullptr);
    SceneObject* o = e.Clone(*tpl);
    auto* anim = o->GetComponent<Animation>();
    EXPECT_NE(anim, nullptr);
    EXPECT_TRUE(anim->Play(clip));
    anim->Step(t);
    return *o;
  }
  static Transform& Node(SceneObject& o, const char* path) {
    Transform* t = o.transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return *t;
  }
};

float SameRotation(Quaternion a, Quaternion b) { return std::fabs(Quaternion::Dot(a, b)); }

TEST_F(GltfClipSamples, InterpolationTestHoldsStepsAndHitsTheOtherKinds) {
  const char* model = "InterpolationTest/glTF/InterpolationTest.gltf";
  struct Case {
    const char* clip;
    const char* node;
    float t;
    float scale;  // x of the node's scale
  } scales[] = {
      {"Step Scale", "Cube", 0.8f, 0.5f},  // held since 0.4167 s
      {"Step Scale", "Cube", 0.875f, 1},
      {"Linear Scale", "Cube.001", 0.875f, 1},
      {"Linear Scale", "Cube.001", (0.41666666f + 0.875f) / 2, 0.75f},
      {"CubicSpline Scale", "Cube.002", 0.875f, 1},
      {"CubicSpline Scale", "Cube.002", 1.25f, 0.5f},
  };
  for (const Case& c : scales) {
    SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.t));
    EXPECT_NEAR(Node(At(model, c.clip, c.t), c.node).localScale().x, c.scale, 1e-4);
  }
  // Rotations about z and translations in y: untouched by the z mirror but for signs.
  const Quaternion eighth{0, 0, -0.38268346f, 0.92387956f};
  EXPECT_NEAR(SameRotation(Node(At(model, "Linear Rotation", 0.41666666f), "Cube.005").localRotation(), eighth), 1, 1e-5);
  EXPECT_NEAR(SameRotation(Node(At(model, "CubicSpline Rotation", 0.41666666f), "Cube.004").localRotation(), eighth), 1,
              1e-5);
  EXPECT_NEAR(SameRotation(Node(At(model, "Step Rotation", 0.8f), "Cube.003").localRotation(), eighth), 1, 1e-5);
  EXPECT_NEAR(Node(At(model, "CubicSpline Translation", 0.8333333f), "Cube.008").localPosition().y, 6, 1e-4);
  EXPECT_NEAR(Node(At(model, "Step Translation", 0.8f), "Cube.006").localPosition().y, 10, 1e-4);
}

TEST_F(GltfClipSamples, BoxAnimatedAndRiggedSimpleMoveTheirNodes) {
  SceneObject& box = At("BoxAnimated/glTF/BoxAnimated.gltf", "clip0", 1.25f);
  EXPECT_NEAR(Node(box, "Node 0").localPosition().y, 2.52f, 1e-4);
  SceneObject& turned = At("BoxAnimated/glTF/BoxAnimated.gltf", "clip0", 2.5f);
  EXPECT_NEAR(SameRotation(Node(turned, "Node 0/Node 1/Node 2").localRotation(), {1, 0, 0, 0}), 1, 1e-4);

  // The bend at key 24 (1.0417 s), x and y mirrored.
  SceneObject& rig = At("RiggedSimple/glTF/RiggedSimple.gltf", "clip0", 1.0416669845581055f);
  const Quaternion key{-0.29533964f, -0.00027698989f, -8.562588e-05f, -0.95539224f};
  EXPECT_NEAR(SameRotation(Node(rig, "Z_UP/Armature/Bone/Bone.001").localRotation(), key), 1, 1e-6);
}

}  // namespace
