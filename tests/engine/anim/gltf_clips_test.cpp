// glTF animations as clips: a small model made here with a LINEAR, a STEP, a
// CUBICSPLINE and a weights channel, read in our axes, placed by a scene
// (overrides choose the clip or keep it still), the errors at their JSON
// paths, and a destroyed target skipped with one warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/render/GltfModel.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace fs = std::filesystem;
using namespace eng;
using nlohmann::json;

namespace {

// Writes a small glTF model in memory, then checks it by two routes. The error tests parse it
// directly, with a reader that hands back the bytes, after spoiling one thing each. The others
// save it to a temporary folder, place it through a scene file and drive its Animation, by exact
// steps or by engine ticks, reading the moved nodes. The expected numbers and JSON paths depend on
// the order in which the model's constructor adds nodes, samplers and channels.
const float kHalf = std::sqrt(0.5f);

// Body (scale, cubic) > Arm (translation linear, rotation step), Face (a
// triangle; weights linear). A second, unnamed animation holds Arm at x = 5.
struct AnimModel {
  // The buffer's length is left at 0 here, as it grows with each array added; text() fills it in.
  json doc = {{"asset", {{"version", "2.0"}}}, {"accessors", json::array()}, {"bufferViews", json::array()},
              {"buffers", {{{"byteLength", 0}, {"uri", "anim.bin"}}}}};
  std::vector<unsigned char> bin;
  // Appends one array as its own buffer view and accessor and returns the accessor's index. The
  // offset is taken before the bytes go in, so it is where they start. Component type 5126 is a
  // 32-bit float; `width` is the floats in one element, so nine floats of VEC3 count as 3.
  // `v.size()` has to be a multiple of it.
  int floats(const std::vector<float>& v, const char* type, size_t width) {
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", v.size() * 4}});
    const auto* p = reinterpret_cast<const unsigned char*>(v.data());
    bin.insert(bin.end(), p, p + v.size() * 4);
    doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1}, {"componentType", 5126},
                                {"count", v.size() / width}, {"type", type}});
    return static_cast<int>(doc["accessors"].size()) - 1;
  }
  // Returns the index within this one animation, while the accessors it makes are numbered across
  // the whole document. Braced lists are evaluated left to right, so the times are stored before
  // the values.
  int sampler(json& anim, const std::vector<float>& t, const std::vector<float>& v, const char* type, size_t w,
              const char* interp) {
    anim["samplers"].push_back({{"input", floats(t, "SCALAR", 1)}, {"output", floats(v, type, w)}, {"interpolation", interp}});
    return static_cast<int>(anim["samplers"].size()) - 1;
  }
  // Nodes are 0 Body, 1 Arm, 2 Face. Wave's samplers and channels both come out as 0 translation,
  // 1 rotation, 2 scale, 3 weights, and the error cases name them by those numbers.
  AnimModel() {
    json triangle = {{"attributes", {{"POSITION", floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3)}}}};
    doc["meshes"] = json::array({json{{"primitives", json::array({triangle})}}});
    doc["nodes"] = {{{"name", "Body"}, {"children", {1, 2}}},
                    {{"name", "Arm"}, {"translation", {1, 2, 3}}},
                    {{"name", "Face"}, {"mesh", 0}}};
    doc["scenes"] = {{{"nodes", {0}}}};
    json wave = {{"name", "Wave"}, {"samplers", json::array()}, {"channels", json::array()}};
    auto channel = [&](int node, const char* path, int s) {
      wave["channels"].push_back({{"sampler", s}, {"target", {{"node", node}, {"path", path}}}});
    };
    channel(1, "translation", sampler(wave, {0, 1, 2}, {0, 0, 0, 2, 4, 6, 0, 0, 0}, "VEC3", 3, "LINEAR"));
    channel(1, "rotation", sampler(wave, {0, 1}, {0, 0, 0, 1, kHalf, 0, 0, kHalf}, "VEC4", 4, "STEP"));
    // In-tangent, value, out-tangent a key: 1 leaving at slope 2, arriving at 3 flat.
    channel(0, "scale", sampler(wave, {0, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 3, 3, 3, 0, 0, 0}, "VEC3", 3,
                                "CUBICSPLINE"));
    channel(2, "weights", sampler(wave, {0, 2}, {0, 1, 1, 0}, "SCALAR", 1, "LINEAR"));
    // Left without a name, so that the importer has to make one from its place in the list: clip1.
    // Both keys are equal, which keeps x at 5 at any time.
    json hold = {{"samplers", json::array()}, {"channels", json::array()}};
    hold["channels"].push_back({{"sampler", sampler(hold, {0, 1}, {5, 0, 0, 5, 0, 0}, "VEC3", 3, "LINEAR")},
                                {"target", {{"node", 1}, {"path", "translation"}}}});
    doc["animations"] = {wave, hold};
  }
  std::string text() {
    // Works on a copy and measures the bytes at each call, so arrays added by a later change are
    // counted too.
    json d = doc;
    d["buffers"][0]["byteLength"] = bin.size();
    return d.dump();
  }
  GltfModelData parse(const GltfLimits& lim = {}) {
    std::string t = text();
    // Ignores the name asked for: the model has a single buffer, and no disk is needed.
    GltfFileReader read = [&](const std::string&, std::vector<unsigned char>* out, std::string*) {
      *out = bin;
      return true;
    };
    return ParseGltf(reinterpret_cast<const unsigned char*>(t.data()), t.size(), read, lim);
  }
};

struct GltfClips : ::testing::Test {
  // The process id keeps test programs running side by side out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("cg_gltf_clips_" + std::to_string(::getpid()));
  Engine e;
  void SetUp() override {
    fs::create_directories(dir / "models");
    AnimModel m;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(dir / "models/anim.gltf") << m.text();
    std::ofstream(dir / "models/anim.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(m.bin.data()), static_cast<std::streamsize>(m.bin.size()));
    e.assets().setRoot(dir.string());
    InstallSceneFileLoader(e);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The placed model's top object.
  SceneObject& Place(const std::string& overrides = "{}") {
    // The overrides are pasted in as they are, so they must be a valid JSON object. Each call
    // rewrites the same scene file and loads it again.
    std::ofstream(dir / "s.scene.json") << R"({"objects": [{"template": "models/anim.gltf", "overrides": )" + overrides +
                                                "}]}";
    auto r = e.LoadSceneFileNow("s.scene.json");
    EXPECT_TRUE(r.ok) << r.error;
    return *e.Find("anim");
  }
};

TEST_F(GltfClips, ChannelsHitTheirKeysAndTheHandWorkedMidpoints) {
  SceneObject& top = Place();
  auto* anim = top.GetComponent<Animation>();
  ASSERT_NE(anim, nullptr);
  ASSERT_EQ(anim->clips.size(), 2u);
  EXPECT_EQ(anim->clips[0]->name(), "Wave");
  EXPECT_EQ(anim->clips[1]->name(), "clip1");
  EXPECT_EQ(anim->clips[1]->assetPath(), "models/anim.gltf#clip1");
  EXPECT_EQ(anim->clip.get(), anim->clips[0].get());
  // The latest key of any channel sets the length: the rotation ends at 1 s, the others at 2 s.
  EXPECT_FLOAT_EQ(anim->clips[0]->data.length, 2);

  Transform& arm = *top.transform().Find("Body/Arm");
  Transform& body = *top.transform().Find("Body");
  auto* face = top.transform().Find("Body/Face")->gameObject().GetComponent<MeshRenderer>();
  ASSERT_TRUE(anim->Play("Wave"));
  anim->Step(0.5f);
  // Linear half way to (2, 4, 6), z mirrored; the step rotation still holds its first key.
  EXPECT_NEAR(arm.localPosition().x, 1, 1e-5);
  EXPECT_NEAR(arm.localPosition().y, 2, 1e-5);
  EXPECT_NEAR(arm.localPosition().z, -3, 1e-5);
  EXPECT_NEAR(arm.localRotation().w, 1, 1e-6);
  anim->Step(0.5f);  // t = 1: the keys themselves
  EXPECT_NEAR(arm.localPosition().z, -6, 1e-5);
  EXPECT_NEAR(arm.localRotation().x, -kHalf, 1e-5) << "x and y of a rotation mirrored";
  EXPECT_NEAR(arm.localRotation().w, kHalf, 1e-5);
  // Cubic half way through a 2 s span: basis 1/2, 2 s * 1/8, 1/2, -2 s * 1/8 on
  // value 1, out-tangent 2, value 3, in-tangent 0: 0.5 + 0.5 + 1.5 = 2.5 (linear: 2).
  EXPECT_NEAR(body.localScale().x, 2.5f, 1e-5);
  // Half way from (0, 1) to (1, 0), both weights are 0.5.
  EXPECT_NEAR(face->GetBlendShapeWeight(0), 0.5f, 1e-6);
  EXPECT_NEAR(face->GetBlendShapeWeight(1), 0.5f, 1e-6);
  EXPECT_TRUE(anim->IsPlaying("Wave"));
  anim->Step(1);  // t = 2: imported clips loop, so this is t = 0 again
  EXPECT_NEAR(body.localScale().y, 1, 1e-5);
  EXPECT_TRUE(anim->IsPlaying("Wave"));
  // Step(0) adds no time, so the clock must still stand at 2 s and not have been wrapped to 0:
  // looping reads that as the first key, Clamp as the last.
  anim->wrapMode = WrapMode::Clamp;  // now the last keys, and done
  anim->Step(0);
  EXPECT_NEAR(body.localScale().y, 3, 1e-5);
  EXPECT_NEAR(face->GetBlendShapeWeight(0), 1, 1e-6);
  EXPECT_FALSE(anim->IsPlaying("Wave"));
}

TEST_F(GltfClips, APlacedModelPlaysItsFirstClipUnlessTheSceneSaysOtherwise) {
  struct Case {
    const char* overrides;
    // With nothing playing the arm keeps the node's own translation, x = 1; clip1 holds it at 5.
    // The negative value is a marker, not a position.
    float armX;  // after a few frames
  } cases[] = {
      {"{}", -1},  // moving: checked apart
      {R"({"Animation.playAutomatically": false})", 1},
      {R"({"Animation.clip": "models/anim.gltf#clip1"})", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overrides);
    SceneObject& top = Place(c.overrides);
    for (int i = 0; i < 10; ++i) e.Tick(0.05f);
    const float x = top.transform().Find("Body/Arm")->localPosition().x;
    if (c.armX < 0)
      EXPECT_GT(x, 0.2f);  // about 0.45 s into Wave: half way to 1 less a frame
    else
      EXPECT_FLOAT_EQ(x, c.armX);
  }
}

TEST_F(GltfClips, CrossFadeBlendsTheTwoClipsAndStopKeepsThePose) {
  SceneObject& top = Place(R"({"Animation.playAutomatically": false})");
  auto* anim = top.GetComponent<Animation>();
  Transform& arm = *top.transform().Find("Body/Arm");
  anim->Play("Wave");
  // Puts the clip on a known key first, so its share of the blend can be worked out: from x = 2 at
  // 1 s it falls to 0 at 2 s.
  anim->Step(1);  // Wave's arm at x = 2
  ASSERT_TRUE(anim->CrossFade("models/anim.gltf#clip1", 1));
  // The old clip runs on during the fade, so the blend is (1 + 5) / 2 = 3; frozen at x = 2 it
  // would give 3.5.
  anim->Step(0.5f);  // Wave at 1.5 s (x = 1) and clip1 (x = 5), half each
  EXPECT_NEAR(arm.localPosition().x, 3, 1e-5);
  EXPECT_TRUE(anim->IsPlaying("clip1"));
  // The fade's full second has passed, so nothing of Wave is left.
  anim->Step(0.5f);
  EXPECT_NEAR(arm.localPosition().x, 5, 1e-5);
  anim->Stop();
  // Time given after Stop must change nothing: the arm neither moves nor returns to its rest
  // position.
  anim->Step(1);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_NEAR(arm.localPosition().x, 5, 1e-5);
  LogCapture log;
  EXPECT_FALSE(anim->Play("Nope"));
  EXPECT_EQ(log.count(LogLevel::Warning, "has no clip 'Nope'"), 1);
}

TEST_F(GltfClips, ADestroyedTargetIsSkippedWithOneWarning) {
  SceneObject& top = Place(R"({"Animation.playAutomatically": false})");
  auto* anim = top.GetComponent<Animation>();
  anim->Play("Wave");
  // Two of Wave's tracks, translation and rotation, aim at Arm, and five ticks follow, yet only
  // one warning may appear.
  e.DestroyImmediate(&top.transform().Find("Body/Arm")->gameObject());
  LogCapture log;
  for (int i = 0; i < 5; ++i) e.Tick(0.2f);
  EXPECT_EQ(log.count(LogLevel::Warning, "'Body/Arm' was destroyed"), 1);
  // Body rests at scale 1 and its curve is at 2.5 after 1 s, or about 2.3 one tick earlier, so 1.5
  // tells moving from still in either case.
  EXPECT_GT(top.transform().Find("Body")->localScale().x, 1.5f) << "the other tracks play on";
}

// Count: the cubic sampler stores three values a key, 6 for 2 keys, which is too many once it is
// called LINEAR. Channels: Wave has 4, so the fifth, the second animation's first, goes over.
// Keys: Wave's inputs add up to 3 + 2 + 2 + 2 = 9, which uses up the limit, so the next 2 are
// refused.
TEST(GltfClipErrors, RefusedWithTheJsonPath) {
  struct Case {
    const char* name;
    std::function<void(AnimModel&, GltfLimits&)> change;
    const char* error;
  } cases[] = {
      {"sampler", [](AnimModel& m, GltfLimits&) { m.doc["animations"][0]["channels"][0]["sampler"] = 9; },
       "animations[0].channels[0]: no sampler 9"},
      {"node", [](AnimModel& m, GltfLimits&) { m.doc["animations"][1]["channels"][0]["target"]["node"] = 7; },
       "animations[1].channels[0]: no node 7"},
      {"interpolation", [](AnimModel& m, GltfLimits&) { m.doc["animations"][0]["samplers"][1]["interpolation"] = "BOUNCE"; },
       "animations[0].samplers[1]: unknown interpolation"},
      {"width", [](AnimModel& m, GltfLimits&) { m.doc["animations"][0]["channels"][1]["sampler"] = 0; },
       "animations[0].samplers[0].output: 4 components a value expected for rotation, got 3"},
      {"count", [](AnimModel& m, GltfLimits&) { m.doc["animations"][0]["samplers"][2]["interpolation"] = "LINEAR"; },
       "animations[0].samplers[2].output: 6 values for 2 keys"},
      {"order", [](AnimModel& m, GltfLimits&) {
         // Adds a new descending time array and points the sampler at it; the old one stays in the
         // file unused.
         m.doc["animations"][1]["samplers"][0]["input"] = m.floats({1, 0}, "SCALAR", 1);
       }, "animations[1].samplers[0].input: key times are not ascending (key 1)"},
      {"channels", [](AnimModel&, GltfLimits& l) { l.maxAnimationChannels = 4; },
       "animations[1].channels[0]: more than 4 animation channels"},
      {"keys", [](AnimModel&, GltfLimits& l) { l.maxAnimationKeys = 9; },
       "animations[1].samplers[0].input: 2 elements is beyond the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model and new limits for each case, so that no change carries over into the next.
    AnimModel m;
    GltfLimits lim;
    c.change(m, lim);
    // Stays if parse doesn't throw. It contains none of the expected messages, so a model wrongly
    // accepted fails the check and says so.
    std::string error = "(accepted)";
    try {
      m.parse(lim);
    } catch (const std::runtime_error& ex) {
      error = ex.what();
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The unchanged model must load under the default limits, which shows that each refusal above
  // came from its one change.
  AnimModel ok;
  EXPECT_EQ(ok.parse().animations.size(), 2u);
}

}  // namespace
