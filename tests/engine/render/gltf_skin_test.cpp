// Skins and morph targets read from glTF: a small two-joint arm of our own,
// bent by hand and checked at places worked out by hand, on the CPU
// (the reference the GPU path is checked against) and in the drawn frame.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/assets/SceneFile.hpp"
#include "engine/assets/SceneWriter.hpp"
#include "engine/render/GltfModel.hpp"
#include "engine/render/Skinning.hpp"
#include "engine/render/SkinnedMeshRenderer.hpp"
#include "tests/engine/render/MeshFixture.hpp"

using namespace eng;
using cgtest::Rgba;
namespace fs = std::filesystem;

namespace {

// The arm, in glTF's axes: a strip two units long on the xy plane (x = 0, 1,
// 2; y = +-0.25), "Root" at (0, 0, 1) and its child "Elbow" one unit along
// x. The x = 0 pair follows Root, x = 2 follows Elbow, x = 1 both equally.
struct Rig {
  int jointType = 5121;   // JOINTS_0: unsigned byte or short
  int weightType = 5126;  // WEIGHTS_0: float, or normalised unsigned byte or short
  std::array<float, 4> middle = {1, 1, 0, 0};  // the x = 1 pair's raw weights (joints 0, 1, then 0, 0)
  std::array<float, 4> middleJoints = {0, 1, 0, 0};
  bool secondSet = false;  // JOINTS_1 / WEIGHTS_1 (weighing joint 1 for the middle pair)
  int joints = 2;          // more than 2: the extra ones are idle children of Root
  bool morph = false;      // a target lifting the x = 2, y = +0.25 vertex by one unit, default weight 0.5

  std::function<void(nlohmann::json&)> tweak;  // changes the built file

  nlohmann::json doc;
  std::vector<unsigned char> bin;

  size_t put(const void* p, size_t n) {
    while (bin.size() % 4) bin.push_back(0);
    const size_t at = bin.size();
    bin.insert(bin.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
    return at;
  }
  // A tightly packed accessor over new bytes.
  int accessor(const void* p, size_t bytes, int componentType, int count, const char* type, bool normalized = false) {
    const size_t at = put(p, bytes);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", bytes}});
    nlohmann::json a = {{"bufferView", doc["bufferViews"].size() - 1}, {"componentType", componentType},
                        {"count", count}, {"type", type}};
    if (normalized) a["normalized"] = true;
    doc["accessors"].push_back(a);
    return static_cast<int>(doc["accessors"].size() - 1);
  }
  // Four values per vertex in `type` (floats, or integers as given).
  int vec4s(const std::vector<std::array<float, 4>>& v, int type, bool normalized) {
    std::vector<unsigned char> bytes;
    for (const auto& e : v)
      for (float x : e) {
        if (type == 5126) {
          unsigned char b[4];
          std::memcpy(b, &x, 4);
          bytes.insert(bytes.end(), b, b + 4);
        } else if (type == 5121) {
          bytes.push_back(static_cast<unsigned char>(x));
        } else {
          const auto s = static_cast<uint16_t>(x);
          bytes.insert(bytes.end(), {static_cast<unsigned char>(s & 0xff), static_cast<unsigned char>(s >> 8)});
        }
      }
    return accessor(bytes.data(), bytes.size(), type, static_cast<int>(v.size()), "VEC4", normalized);
  }

  void build() {
    doc = {{"asset", {{"version", "2.0"}}}, {"scene", 0}, {"bufferViews", nlohmann::json::array()},
           {"accessors", nlohmann::json::array()}};
    const float pos[] = {0, -0.25f, 0, 0, 0.25f, 0, 1, -0.25f, 0, 1, 0.25f, 0, 2, -0.25f, 0, 2, 0.25f, 0};
    const float nrm[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const uint16_t idx[] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
    nlohmann::json attrs;
    attrs["POSITION"] = accessor(pos, sizeof pos, 5126, 6, "VEC3");
    doc["accessors"].back()["min"] = {0, -0.25, 0};
    doc["accessors"].back()["max"] = {2, 0.25, 0};
    attrs["NORMAL"] = accessor(nrm, sizeof nrm, 5126, 6, "VEC3");
    const float one = weightType == 5126 ? 1.0f : weightType == 5121 ? 255.0f : 65535.0f;
    attrs["JOINTS_0"] = vec4s({{0, 0, 0, 0}, {0, 0, 0, 0}, middleJoints, middleJoints, {1, 0, 0, 0}, {1, 0, 0, 0}},
                              jointType, false);
    attrs["WEIGHTS_0"] = vec4s({{one, 0, 0, 0}, {one, 0, 0, 0}, middle, middle, {one, 0, 0, 0}, {one, 0, 0, 0}},
                               weightType, weightType != 5126);
    if (secondSet) {
      attrs["JOINTS_1"] = vec4s(std::vector<std::array<float, 4>>(6, {1, 0, 0, 0}), jointType, false);
      attrs["WEIGHTS_1"] = vec4s({{0, 0, 0, 0}, {0, 0, 0, 0}, {0.4f, 0, 0, 0}, {0.4f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                                 5126, false);
    }
    nlohmann::json prim = {{"attributes", attrs}, {"indices", accessor(idx, sizeof idx, 5123, 12, "SCALAR")},
                           {"material", 0}};
    nlohmann::json mesh = {{"name", "arm"}};
    if (morph) {
      const float lift[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
      prim["targets"] = {{{"POSITION", accessor(lift, sizeof lift, 5126, 6, "VEC3")}}};
      doc["accessors"].back()["min"] = {0, 0, 0};
      doc["accessors"].back()["max"] = {0, 1, 0};
      mesh["weights"] = {0.5};
    }
    mesh["primitives"] = {prim};
    doc["meshes"] = {mesh};
    doc["materials"] = {{{"doubleSided", true}, {"extensions", {{"KHR_materials_unlit", nlohmann::json::object()}}}}};
    doc["extensionsUsed"] = {"KHR_materials_unlit"};
    // Inverse bind matrices (column-major): Root's and Elbow's world poses undone.
    std::vector<float> ibm;
    for (int j = 0; j < joints; ++j) {
      const float x = j == 1 ? -1.0f : 0.0f;
      const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, -1, 1};
      ibm.insert(ibm.end(), m, m + 16);
    }
    const int ibmAccessor = accessor(ibm.data(), ibm.size() * 4, 5126, joints, "MAT4");
    nlohmann::json rootChildren = {2};
    nlohmann::json skinJoints = {1, 2};
    doc["nodes"] = {{{"name", "Skin"}, {"mesh", 0}, {"skin", 0}},
                    {{"name", "Root"}, {"translation", {0, 0, 1}}},
                    {{"name", "Elbow"}, {"translation", {1, 0, 0}}}};
    for (int j = 2; j < joints; ++j) {
      doc["nodes"].push_back({{"name", "Idle " + std::to_string(j)}});
      rootChildren.push_back(doc["nodes"].size() - 1);
      skinJoints.push_back(doc["nodes"].size() - 1);
    }
    doc["nodes"][1]["children"] = rootChildren;
    doc["skins"] = {{{"joints", skinJoints}, {"inverseBindMatrices", ibmAccessor}, {"skeleton", 1}}};
    doc["scenes"] = {{{"nodes", {0, 1}}}};
    doc["buffers"] = {{{"uri", "rig.bin"}, {"byteLength", bin.size()}}};
    if (tweak) tweak(doc);
  }

  GltfModelData parse() {
    build();
    const std::string text = doc.dump();
    return ParseGltf(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     [this](const std::string&, std::vector<unsigned char>* out, std::string*) {
                       *out = bin;
                       return true;
                     });
  }
  void write(const fs::path& folder) {
    build();
    fs::create_directories(folder);
    std::ofstream(folder / "rig.gltf") << doc.dump();
    std::ofstream(folder / "rig.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
  }
};

bool Close(Vector3 a, Vector3 b, float tol = 1e-4f) { return (a - b).magnitude() <= tol; }

// A quarter turn about z: x onto y, y onto -x.
const Quaternion kQuarterTurn{0, 0, 0.70710678f, 0.70710678f};

class Skin : public cgtest::MeshTest {
 protected:
  fs::path root = fs::temp_directory_path() / ("cg_skin_" + std::to_string(::getpid()));
  void TearDown() override {
    MeshTest::TearDown();
    fs::remove_all(root);
  }
  // The rig placed in the scene; its skinned renderer.
  SkinnedMeshRenderer* Place(Rig& rig) {
    rig.write(root / "models");
    engine->assets().setRoot(root.string());
    SceneObject* tpl = engine->assets().LoadTemplate("models/rig.gltf");
    if (!tpl) return nullptr;
    copy = engine->Clone(*tpl);
    auto all = copy->GetComponentsInChildren<SkinnedMeshRenderer>();
    return all.size() == 1 ? all[0] : nullptr;
  }
  Transform* Elbow() { return copy->transform().Find("Root/Elbow"); }
  // Seen from our -z (the file's front) by an orthographic camera, 20 pixels per unit, white on black.
  Camera* Look() {
    Camera* cam = MakeCamera();
    RenderSettings::Get().ambientLight = Color::white();
    return cam;
  }
  bool Lit(Camera* cam, Vector3 world) { return Sum(At(cam, world)) > 300; }
  SceneObject* copy = nullptr;
};

TEST_F(Skin, TheImportedRigHasItsBonesAndItsBindPoseLeavesTheMeshAsItIs) {
  Rig rig;
  SkinnedMeshRenderer* r = Place(rig);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->gameObject().name(), "Skin");
  ASSERT_EQ(r->bones.size(), 2u);
  // The copy's own joints, not the template's.
  EXPECT_EQ(r->bones[0].get(), copy->transform().Find("Root"));
  EXPECT_EQ(r->bones[1].get(), Elbow());
  EXPECT_EQ(r->rootBone.get(), copy->transform().Find("Root"));
  EXPECT_TRUE(r->drawsSkinned());
  // In the bind pose every joint matrix is the identity: the bind matrices
  // are mirrored in z as the joints' transforms are (Root sits at z = -1 here).
  for (const Matrix4x4& j : r->jointMatrices())
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(j.m[k], Matrix4x4::identity().m[k], 1e-5f);
  const Bounds b = r->bounds();
  EXPECT_TRUE(Close(b.min(), {0, -0.25f, 0}) && Close(b.max(), {2, 0.25f, 0}))
      << "bounds " << b.min().x << "," << b.min().y << " .. " << b.max().x << "," << b.max().y;
}

TEST_F(Skin, BendingTheElbowMovesTheVerticesItWeighsByTheJointsPose) {
  Rig rig;
  SkinnedMeshRenderer* r = Place(rig);
  ASSERT_TRUE(r);
  Camera* cam = Look();
  Draw();
  EXPECT_TRUE(Lit(cam, {1.8f, 0, 0}));  // the forearm, straight
  EXPECT_FALSE(Lit(cam, {1.0f, 0.8f, 0}));

  Elbow()->setLocalRotation(kQuarterTurn);
  // By hand: a vertex of the elbow alone turns about the elbow, (1, 0, 0); one
  // weighed half by each joint lands halfway between its two poses.
  std::vector<Vector3> pos, nrm;
  SkinPoints(*r->mesh(), r->jointMatrices(), pos, nrm);
  ASSERT_EQ(pos.size(), 6u);
  EXPECT_TRUE(Close(pos[0], {0, -0.25f, 0}));
  EXPECT_TRUE(Close(pos[4], {1.25f, 1, 0})) << pos[4].x << "," << pos[4].y;
  EXPECT_TRUE(Close(pos[5], {0.75f, 1, 0})) << pos[5].x << "," << pos[5].y;
  EXPECT_TRUE(Close(pos[2], {1.125f, -0.125f, 0})) << pos[2].x << "," << pos[2].y;
  // The skeleton's bounds hold every bent vertex.
  const Bounds b = r->bounds();
  for (const Vector3& p : pos) EXPECT_TRUE(b.Contains(p + Vector3{0, 0, 0})) << p.x << "," << p.y;
  EXPECT_GE(b.max().y, 1.0f);

  // The GPU draws it there, with shadows on (the casters' pass skins too).
  RenderSettings::Get().shadows = true;
  AddLight(LightType::Directional, {0, 0, -5}, {0.2f, -0.3f, 1});
  LogCapture log;
  Draw();
  EXPECT_EQ(log.count(LogLevel::Error, ""), 0);
  EXPECT_TRUE(Lit(cam, {1.0f, 0.8f, 0}));   // the forearm, bent up
  EXPECT_FALSE(Lit(cam, {1.8f, 0, 0}));     // where it was
  EXPECT_TRUE(Lit(cam, {0.4f, 0, 0}));      // the upper arm stays
}

TEST_F(Skin, ASkinOverTheJointLimitDrawsInItsBindPoseWithAWarning) {
  Rig rig;
  rig.joints = kMaxSkinJoints + 2;
  LogCapture log;
  SkinnedMeshRenderer* r = Place(rig);
  ASSERT_TRUE(r);
  EXPECT_EQ(log.count(LogLevel::Warning, "more than 128 joints"), 1);
  EXPECT_FALSE(r->drawsSkinned());
  Camera* cam = Look();
  Elbow()->setLocalRotation(kQuarterTurn);
  Draw();
  EXPECT_TRUE(Lit(cam, {1.8f, 0, 0}));
  EXPECT_FALSE(Lit(cam, {1.0f, 0.8f, 0}));
}

// A saved scene does not take the animated pose of a model's joints: only
// what its file overrode on them, and the model's other objects as always.
TEST_F(Skin, SavingKeepsTheJointsPoseOutUnlessTheSceneOverrodeIt) {
  Rig rig;
  rig.write(root / "models");
  engine->assets().setRoot(root.string());
  InstallSceneFileLoader(*engine);
  std::ofstream(root / "s.scene.json") << R"({"objects": [
    {"id": 1, "template": "models/rig.gltf", "name": "A"},
    {"id": 2, "template": "models/rig.gltf", "name": "B", "overrides": {"Root/Elbow/Transform.localScale": [2, 2, 2]}}]})";
  ASSERT_TRUE(engine->LoadSceneFileNow("s.scene.json"));
  for (const char* name : {"A", "B"}) {
    SceneObject* copy = engine->Find(name);
    ASSERT_TRUE(copy);
    Transform* elbow = copy->transform().Find("Root/Elbow");
    ASSERT_TRUE(elbow);
    elbow->setLocalRotation(kQuarterTurn);  // as a clip would
    elbow->setLocalScale({3, 3, 3});
    copy->transform().Find("Skin")->setLocalPosition({0, 5, 0});
  }
  const auto saved = nlohmann::json::parse(SceneFile::Save(engine->activeScene(), engine->assets()));
  auto entry = [&](const char* name) {
    for (const auto& o : saved["objects"])
      if (o["name"] == name) return o;
    return nlohmann::json();
  };
  const auto a = entry("A"), b = entry("B");
  ASSERT_TRUE(a.is_object() && b.is_object()) << saved.dump();
  EXPECT_EQ(a["overrides"], (nlohmann::json{{"Skin/Transform.localPosition", {0, 5, 0}}}));
  EXPECT_EQ(b["overrides"], (nlohmann::json{{"Root/Elbow/Transform.localScale", {3, 3, 3}},
                                            {"Skin/Transform.localPosition", {0, 5, 0}}}));
}

// How a vertex's weights are read: every component type, normalised to sum
// to 1; none at all follow joint 0; a second set is dropped with a warning.
TEST(SkinWeights, AreReadNormalisedFromEachComponentType) {
  struct Case {
    const char* what;
    int jointType, weightType;
    std::array<float, 4> raw, joints;
    bool secondSet;
    Vector4 want;
    std::array<uint16_t, 4> wantJoints;
  };
  const Case cases[] = {
      {"floats summing to 2", 5121, 5126, {1, 1, 0, 0}, {0, 1, 0, 0}, false, {0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
      {"normalised bytes", 5121, 5121, {64, 192, 0, 0}, {0, 1, 0, 0}, false, {0.25f, 0.75f, 0, 0}, {0, 1, 0, 0}},
      {"normalised shorts, short joints", 5123, 5123, {0, 65535, 0, 0}, {0, 1, 0, 0}, false, {0, 1, 0, 0}, {0, 1, 0, 0}},
      {"all zero", 5121, 5126, {0, 0, 0, 0}, {1, 1, 0, 0}, false, {1, 0, 0, 0}, {0, 0, 0, 0}},
      {"a second set dropped", 5121, 5126, {0.3f, 0.3f, 0, 0}, {0, 1, 0, 0}, true, {0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.jointType = c.jointType, rig.weightType = c.weightType, rig.middle = c.raw, rig.middleJoints = c.joints;
    rig.secondSet = c.secondSet;
    GltfModelData d = rig.parse();
    ASSERT_TRUE(d.meshes[0]);
    const Mesh& m = *d.meshes[0];
    ASSERT_EQ(m.boneWeights.size(), 6u);
    const Vector4 w = m.boneWeights[2];
    EXPECT_NEAR(w.x, c.want.x, 2e-3f);
    EXPECT_NEAR(w.y, c.want.y, 2e-3f);
    EXPECT_NEAR(w.z + w.w, 0, 1e-6f);
    EXPECT_EQ(m.boneIndices[2], c.wantJoints);
    EXPECT_EQ(m.bindposes.size(), 2u);
    const bool warned = std::any_of(d.warnings.begin(), d.warnings.end(),
                                    [](const std::string& s) { return s.find("JOINTS_1") != std::string::npos; });
    EXPECT_EQ(warned, c.secondSet);
  }
}

TEST(SkinRefusals, BadSkinsAndStreamsFailTheModelWithWhatAndWhere) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> set;
    const char* error;
  };
  const Case cases[] = {
      {"a joint that is no node", [](Rig& r) { r.tweak = [](nlohmann::json& d) { d["skins"][0]["joints"][1] = 99; }; },
       "skin 0 (''): no joint node 99"},
      {"float joints", [](Rig& r) { r.jointType = 5126; }, "JOINTS_0 is not unsigned bytes or shorts"},
      {"a weighed joint past the skin's", [](Rig& r) { r.middleJoints = {0, 5, 0, 0}; },
       "bone index 5 is out of range (2 bind poses)"},
      {"too few bind matrices",
       [](Rig& r) { r.tweak = [](nlohmann::json& d) { d["accessors"][d["skins"][0]["inverseBindMatrices"].get<int>()]["count"] = 1; }; },
       "fewer inverse bind matrices than joints"},
      {"weights without joints",
       [](Rig& r) { r.tweak = [](nlohmann::json& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("JOINTS_0"); }; },
       "WEIGHTS_0 without JOINTS_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    c.set(rig);
    try {
      rig.parse();
      ADD_FAILURE() << "parsed";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST_F(Skin, AMorphTargetMovesItsVerticesByItsWeight) {
  Rig rig;
  rig.morph = true;
  SkinnedMeshRenderer* r = Place(rig);
  ASSERT_TRUE(r);
  // The mesh's default weight, 0.5: the lifted vertex halfway.
  ASSERT_EQ(r->blendShapeWeights, std::vector<float>{0.5f});
  Mesh* shared = r->sharedMesh();
  EXPECT_TRUE(Close(r->mesh()->vertices[5], {2, 0.75f, 0}));
  EXPECT_TRUE(Close(shared->vertices[5], {2, 0.25f, 0}));
  const uint32_t rev = r->mesh()->revision();
  r->SetBlendShapeWeight(0, 1);
  EXPECT_TRUE(Close(r->mesh()->vertices[5], {2, 1.25f, 0}));
  EXPECT_NE(r->mesh()->revision(), rev) << "a weight change uploads again";
  EXPECT_TRUE(r->drawsSkinned()) << "the morphed copy keeps its skin";

  Camera* cam = Look();
  Draw();
  EXPECT_TRUE(Lit(cam, {1.9f, 0.9f, 0}));
  EXPECT_GE(r->bounds().max().y, 1.25f - 1e-4f);
  r->SetBlendShapeWeight(0, 0);
  EXPECT_EQ(r->mesh(), shared);
  Draw();
  EXPECT_FALSE(Lit(cam, {1.9f, 0.9f, 0}));
}

TEST(BlendShapes, TheEightLargestNonZeroWeightsDeform) {
  const std::vector<float> w = {0.1f, 0, -0.9f, 0.2f, 0.3f, 0.4f, 0.05f, 0.5f, 0.6f, 0.7f, 0.8f};
  ActiveBlendShapes a = ChooseBlendShapes(w, w.size());
  ASSERT_EQ(a.count, 8);
  EXPECT_TRUE(a.dropped);
  const int want[] = {2, 10, 9, 8, 7, 5, 4, 3};  // by size, a negative one included
  for (int k = 0; k < 8; ++k) EXPECT_EQ(a.index[k], want[k]) << k;
  // Weights past the mesh's targets are not targets.
  EXPECT_EQ(ChooseBlendShapes(w, 3).count, 2);
  EXPECT_FALSE(ChooseBlendShapes(w, 3).dropped);
}

}  // namespace
