// Saving scenes: a loaded scene edited in code saves to an expected file
// (ids kept and given, template overrides, skipped not-saved objects), floats
// and rotations read back bit for bit, what cannot be said in a file fails
// naming the object, and a designer-time load creates only marked behaviours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/assets/SceneWriter.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Edits scenes through the engine, saves them as text, and loads that text again to compare the
// two. The fixture writes a crate template into a throwaway folder; Load puts scene text there and
// makes it the active scene, and Save turns the active scene back into text. SaveProbe carries a
// number, a list and a reference, so a saved scene shows how each is written. The two counters
// here outlive a single test and are raised by the probes' OnCreate, so a test that reads them
// must reset them before it loads.
int gCreated = 0, gDesignerCreated = 0;

class SaveProbe : public Behaviour {
  CG_OBJECT(SaveProbe)
 public:
  float speed = 1;
  std::vector<float> weights;
  Ref<SceneObject> target;
  void OnCreate() override { ++gCreated; }
};
CG_DEFINE_TYPE(SaveProbe, Behaviour, "SaveProbe") {
  b.field("speed", &SaveProbe::speed);
  b.field("weights", &SaveProbe::weights);
  b.field("target", &SaveProbe::target);
}

class DesignerProbe : public Behaviour {
  CG_OBJECT(DesignerProbe)
 public:
  void OnCreate() override { ++gDesignerCreated; }
};
CG_DEFINE_TYPE(DesignerProbe, Behaviour, "SaveDesignerProbe") { b.designerTime(); }

struct SceneSave : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("cg_scene_save_" + std::to_string(::getpid()));
  Engine e;
  void SetUp() override {
    fs::create_directories(dir / "templates");
    // The component's target 10 is the id of Lid inside the template. The two Slats share a name,
    // so a path has to tell them apart by a number.
    Write("templates/crate.json", R"({"objects": [{"name": "Crate",
      "components": [{"type": "SaveProbe", "speed": 2, "target": 10}],
      "children": [{"id": 10, "name": "Lid"}, {"name": "Slat"}, {"name": "Slat"}]}]})");
    e.assets().setRoot(dir.string());
    InstallSceneFileLoader(e);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // The assertion ends only this helper, not the calling test, which goes on with whatever scene
  // is active.
  void Load(const std::string& text) {
    Write("s.scene.json", text);
    ASSERT_TRUE(e.LoadSceneFileNow("s.scene.json"));
  }
  std::string Save() { return SceneFile::Save(e.activeScene(), e.assets()); }
  static SceneObject& Child(SceneObject& o, int i) { return o.transform().GetChild(i)->gameObject(); }
};

TEST_F(SceneSave, AnEditedSceneSavesToTheExpectedFileAndReadsBackTheSame) {
  Load(R"({"name": "Yard", "objects": [
    {"id": 5, "name": "Keeper", "position": [0, 0, 0], "components": [{"type": "SaveProbe", "speed": 3, "target": 7}]},
    {"id": 7, "template": "templates/crate.json", "name": "Crate A", "position": [1, 0, 0]},
    {"name": "Unreferenced"}]})");
  SceneObject* keeper = e.Find("Keeper");
  SceneObject* crate = e.Find("Crate A");
  SceneObject* plain = e.Find("Unreferenced");
  SceneObject* added = e.CreateObject("Added");
  SceneObject* temp = e.CreateObject("Temp");
  temp->setHideFlags(HideFlags::DontSave);
  keeper->GetComponent<SaveProbe>()->speed = 0.1f;    // a field changed
  // Added has no id yet, so saving gives it 8, as 5 and 7 are taken.
  keeper->GetComponent<SaveProbe>()->target = added;  // an object without an id referenced
  // Child 2 is the second Slat. An object of a template's copy is addressed by the copy's id plus
  // a path, here 7 and Slat#1, with the number counting same-named siblings from 0.
  added->AddComponent<SaveProbe>()->target = &Child(*crate, 2);
  plain->AddComponent<SaveProbe>()->target = temp;  // not saved: the reference is dropped
  Child(*crate, 0).transform().setLocalPosition({0, 2, 0});
  crate->GetComponent<SaveProbe>()->weights = {1.5f};

  const std::string saved = Save();
  // Values equal to the default or to the template's are left out: speed 1 and Keeper's zero
  // position are missing, and so is the crate's speed 2. The crate's own name and position are
  // plain fields, while other changes to the copy become overrides keyed by object path, type and
  // field; its root needs no path.
  EXPECT_EQ(saved, R"({
  "name": "Yard",
  "objects": [
    {
      "id": 5,
      "name": "Keeper",
      "components": [
        {
          "type": "SaveProbe",
          "speed": 0.1,
          "target": 8
        }
      ]
    },
    {
      "id": 7,
      "name": "Crate A",
      "template": "templates/crate.json",
      "position": [1, 0, 0],
      "overrides": {
        "Lid/Transform.localPosition": [0, 2, 0],
        "SaveProbe.weights": [1.5]
      }
    },
    {
      "name": "Unreferenced",
      "components": [
        {
          "type": "SaveProbe"
        }
      ]
    },
    {
      "id": 8,
      "name": "Added",
      "components": [
        {
          "type": "SaveProbe",
          "target": {
            "id": 7,
            "path": "Slat#1"
          }
        }
      ]
    }
  ]
}
)");

  SceneFile::Save(e.activeScene(), e.assets(), (dir / "out.scene.json").string());
  EXPECT_EQ(saved, [&] {
    std::ifstream in(dir / "out.scene.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  EXPECT_FALSE(fs::exists(dir / "out.scene.json.saving"));

  // Loading replaces the active scene, so objects are looked up again by name; the pointers taken
  // above belong to the old one.
  ASSERT_TRUE(e.LoadSceneFileNow("out.scene.json"));
  EXPECT_EQ(Save(), saved);
  SceneObject* crate2 = e.Find("Crate A");
  EXPECT_EQ(e.Find("Added")->GetComponent<SaveProbe>()->target.get(), &Child(*crate2, 2));
  EXPECT_EQ(e.Find("Keeper")->GetComponent<SaveProbe>()->target.get(), e.Find("Added"));
  EXPECT_EQ(Child(*crate2, 0).transform().localPosition(), Vector3(0, 2, 0));
  EXPECT_EQ(crate2->GetComponent<SaveProbe>()->target.get(), &Child(*crate2, 0));  // the template's own reference
  EXPECT_EQ(e.Find("Temp"), nullptr);
}

// Gives the stored pattern to compare, since == would take 0 and -0 as equal.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST_F(SceneSave, FloatsAndRotationsReadBackBitForBit) {
  // Hard cases for text: 1e-45f becomes the smallest subnormal, 16777217 (2^24 + 1) has no float
  // of its own and is stored as 16777216, the neighbour of 0.3 needs more digits than 0.3, and
  // JSON has no number for infinity.
  const float floats[] = {0.1f, 1.0f / 3, 1e-7f, -2.5e-38f, 1e-45f, std::numeric_limits<float>::max(),
                          16777217.0f, 0.78f, std::nextafter(0.3f, 1.0f), std::numeric_limits<float>::infinity()};
  // Euler angles as a file gives them; normalized quaternions; one that
  // normalizing would change, set through the transform's stored field.
  const Quaternion rotations[] = {Quaternion::Euler(22, 0, 0), Quaternion::Euler(50, -30, 0),
                                  Quaternion::Euler(0.1f, 33.3f, 270), Quaternion::Euler(-90, 180, 45),
                                  Quaternion(0.1f, 0.2f, 0.3f, 0.9f).normalized(),
                                  Quaternion(0.1f, 0.2f, 0.3f, 0.9f)};
  e.NewScene("Numbers");
  for (float f : floats) e.CreateObject("f")->AddComponent<SaveProbe>()->speed = f;
  for (const Quaternion& q : rotations) {
    Transform& t = e.CreateObject("q")->transform();
    ReadContext rc;
    // For the last rotation the squares add up to 0.01 + 0.04 + 0.09 + 0.81 = 0.95, so it is not
    // of unit length and must come back that way.
    Transform::StaticType().findField("localRotation")->read(&t, Json::array({q.x, q.y, q.z, q.w}), rc);
  }
  Write("n.scene.json", Save());
  ASSERT_TRUE(e.LoadSceneFileNow("n.scene.json"));
  const auto& roots = e.activeScene().roots();
  ASSERT_EQ(roots.size(), std::size(floats) + std::size(rotations));
  for (size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(Bits(roots[i]->GetComponent<SaveProbe>()->speed), Bits(floats[i])) << floats[i];
  for (size_t i = 0; i < std::size(rotations); ++i)
    EXPECT_EQ(roots[std::size(floats) + i]->transform().localRotation(), rotations[i]) << i;
  // Short forms where they are exact.
  const std::string text = Save();
  // The line break in the search text rules out a longer number such as 0.10000000149.
  EXPECT_NE(text.find("\"speed\": 0.1\n"), std::string::npos);
  EXPECT_NE(text.find("\"rotation\": [22, 0, 0]"), std::string::npos);
  EXPECT_NE(text.find("\"rotation\": [50, -30, 0]"), std::string::npos);
}

TEST_F(SceneSave, AChangeAFileCannotSayFailsNamingTheObject) {
  Load(R"({"objects": [{"id": 1, "template": "templates/crate.json", "name": "Crate A"}]})");
  SceneObject& lid = Child(*e.Find("Crate A"), 0);
  lid.setName("Hatch");
  // A try block, because the message is checked too: it must hold the object's current name and
  // the reason.
  try {
    Save();
    FAIL() << "saved a renamed object of a template's copy";
  } catch (const std::runtime_error& err) {
    EXPECT_NE(std::string(err.what()).find("'Hatch'"), std::string::npos) << err.what();
    EXPECT_NE(std::string(err.what()).find("renamed"), std::string::npos) << err.what();
  }
  // With the name put back, the added component is the only change left that can make Save throw.
  lid.setName("Lid");
  lid.AddComponent<SaveProbe>();
  EXPECT_THROW(Save(), std::runtime_error);
}

TEST_F(SceneSave, ADesignerTimeLoadCreatesOnlyMarkedBehavioursAndClonesAreNotSaved) {
  const std::string scene = R"({"objects": [{"name": "A", "components": [
    {"type": "SaveProbe"}, {"type": "SaveDesignerProbe"}]}]})";
  for (bool designer : {false, true}) {
    // OnCreate runs during Load, so the counts must be cleared before it to hold this round's load
    // alone.
    gCreated = gDesignerCreated = 0;
    e.setDesignerTime(designer);
    Load(scene);
    EXPECT_EQ(gCreated, designer ? 0 : 1);
    EXPECT_EQ(gDesignerCreated, 1);
  }
  SceneObject* copy = e.Clone(*e.Find("A"));
  EXPECT_TRUE(HasFlag(copy->hideFlags(), HideFlags::DontSave));
  const std::string text = Save();
  EXPECT_EQ(text.find("\"A\""), text.rfind("\"A\""));  // the original only
}

}  // namespace
