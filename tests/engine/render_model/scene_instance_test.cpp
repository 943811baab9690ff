// Scene entries that place a template or a glTF model and change it:
// overrides by component, index and field (whole or one element), added
// components and children, references into instances, nested templates, and
// the errors (each at its JSON path), the cycle and the object budget.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Writes small templates and models to a temporary directory, loads scenes that place them, and
// compares the resulting objects, or the error text, with what the JSON asked for. InstanceProbe
// gives overrides a number and a list to change, and gives references an object and a component to
// find. The fixture writes the shared templates and points the asset root at its directory before
// any load; Load then writes the scene and loads it at once. The checks find objects by name and
// by position, so the order of children and components in the JSON matters.
class InstanceProbe : public Behaviour {
  CG_OBJECT(InstanceProbe)
 public:
  float speed = 1;
  std::vector<float> weights;
  Ref<SceneObject> target;
  Ref<MeshRenderer> wheel;
};
// Scene files know the type by this string, not by the class name. A field has to be listed here
// before JSON or an override can set it; an unlisted name fails the load as no stored field.
CG_DEFINE_TYPE(InstanceProbe, Behaviour, "SceneInstanceProbe") {
  b.field("speed", &InstanceProbe::speed);
  b.field("weights", &InstanceProbe::weights);
  b.field("target", &InstanceProbe::target);
  b.field("wheel", &InstanceProbe::wheel);
}

// A crate (its probe aims at its lid) with two slats, the second with two
// probes; a stack of two crates; the engine's own cart model.
struct SceneInstance : ::testing::Test {
  // Named by process id, so test processes running side by side keep apart; tests within one
  // process use the same directory in turn.
  fs::path dir = fs::temp_directory_path() / ("cg_scene_instance_" + std::to_string(::getpid()));
  Engine e;
  void SetUp() override {
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "models");
    // Copied because the asset root moves to this directory. copy_file throws if the target
    // exists, so the removal in TearDown is also what lets the next test set up.
    fs::copy_file(fs::path(AssetDatabase::DefaultRoot()) / "models/cart.gltf", dir / "models/cart.gltf");
    // The probe's target is id 10, the Lid, which appears later in the same entry, so references
    // must resolve after the objects are built. Two children share the name Slat to exercise the
    // #k index.
    Write("templates/crate.json", R"({"objects": [{"name": "Crate",
      "components": [{"type": "SceneInstanceProbe", "speed": 2, "weights": [1, 2, 3], "target": 10}],
      "children": [{"id": 10, "name": "Lid"}, {"name": "Slat"},
                   {"name": "Slat", "components": [{"type": "SceneInstanceProbe"}, {"type": "SceneInstanceProbe"}]}]}]})");
    // Only Top overrides the speed; Bottom keeps the crate's 2, which shows whether an override
    // spills over to its sibling.
    Write("templates/stack.json", R"({"objects": [{"name": "Stack", "children": [
      {"template": "templates/crate.json", "name": "Bottom"},
      {"template": "templates/crate.json", "name": "Top", "position": [0, 1, 0], "overrides": {"SceneInstanceProbe.speed": 9}}]}]})");
    // Template, model and scene paths in these tests are relative to this root, so it is set
    // before the first load.
    e.assets().setRoot(dir.string());
    InstallSceneFileLoader(e);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // anything loads it. The folder must exist already.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  SceneLoadResult Load(const std::string& text) {
    // Each call overwrites the same scene file.
    Write("s.scene.json", text);
    return e.LoadSceneFileNow("s.scene.json");
  }
  // The index must be in range: the child is dereferenced without a check.
  static SceneObject& Child(SceneObject& o, int i) { return o.transform().GetChild(i)->gameObject(); }
  static std::vector<InstanceProbe*> Probes(SceneObject& o) {
    std::vector<InstanceProbe*> out;
    // Keeps component order, so entry k of the result is the probe that an override names with #k.
    for (auto& c : o.components())
      if (auto* p = dynamic_cast<InstanceProbe*>(c.get())) out.push_back(p);
    return out;
  }
};

TEST_F(SceneInstance, TemplatesAndModelsArePlacedWithTheirOverrides) {
  // An override key reads as child path, component, field. The #k index counts from 0 among equal
  // names and is 0 when left out: Slat#1/SceneInstanceProbe#1.speed is the second probe of the
  // second Slat. The Watcher's references start at the entry with the given id and follow the path
  // down from there.
  SceneLoadResult r = Load(R"({"objects": [
    {"id": 1, "template": "templates/crate.json", "name": "Crate 12", "position": [3, 0, 0],
     "overrides": {"SceneInstanceProbe.speed": 7, "SceneInstanceProbe.weights[1]": 20,
                   "Slat#1/SceneInstanceProbe#1.speed": 6, "Slat#1/SceneInstanceProbe.target": {"path": "Slat"}},
     "components": [{"type": "SceneInstanceProbe", "speed": 4}],
     "children": [{"name": "Extra"}]},
    {"id": 2, "template": "models/cart.gltf", "name": "Cart",
     "overrides": {"Body/Wheel FL/MeshRenderer.materials[0]": "models/cart.gltf#material0",
                   "Body/Node 5/Transform.localScale": [2, 2, 2]}},
    {"template": "templates/stack.json"},
    {"name": "Watcher", "components": [{"type": "SceneInstanceProbe",
      "target": {"id": 1, "path": "Slat#1"}, "wheel": {"id": 2, "path": "Body/Wheel FL"}}]}]})");
  ASSERT_TRUE(r) << r.error;

  SceneObject* crate = e.Find("Crate 12");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->transform().localPosition(), Vector3(3, 0, 0));
  // Lid, the two Slats and the added Extra.
  ASSERT_EQ(crate->transform().childCount(), 4);
  EXPECT_EQ(Child(*crate, 3).name(), "Extra") << "an added child comes after the template's";
  auto probes = Probes(*crate);
  ASSERT_EQ(probes.size(), 2u) << "the template's probe and the added one";
  EXPECT_EQ(probes[0]->speed, 7);
  EXPECT_EQ(probes[0]->weights, (std::vector<float>{1, 20, 3})) << "one element changed, the others kept";
  EXPECT_EQ(probes[0]->target.get(), &Child(*crate, 0)) << "the template's reference points into the instance";
  EXPECT_EQ(probes[1]->speed, 4);
  auto slat = Probes(Child(*crate, 2));
  ASSERT_EQ(slat.size(), 2u);
  // The unindexed override on this Slat set only the target, so the speed is still the default of
  // 1.
  EXPECT_EQ(slat[0]->speed, 1);
  EXPECT_EQ(slat[1]->speed, 6) << "#1 is the second probe";
  EXPECT_EQ(slat[0]->target.get(), &Child(*crate, 1)) << "a path without an id starts at the instance";
  // The template is shared by its instances; a change written through to it would turn up in later
  // placements.
  SceneObject* tpl = e.assets().LoadTemplate("templates/crate.json");
  EXPECT_EQ(Probes(*tpl)[0]->speed, 2) << "the template itself is untouched";

  SceneObject* cart = e.Find("Cart");
  ASSERT_NE(cart, nullptr);
  SceneObject& body = Child(*cart, 0);
  ASSERT_EQ(body.name(), "Body");
  // Reads the name of the first shared material on one of the Body's children.
  auto material = [&](int child) { return body.transform().GetChild(child)->gameObject().GetComponent<MeshRenderer>()->sharedMaterials()[0]->name(); };
  // Child 0 is Wheel FL, whose material was replaced; child 1 is not overridden and keeps its own.
  EXPECT_EQ(material(0), "Paint");
  EXPECT_EQ(material(1), "Rubber");
  SceneObject& aerial = Child(body, 4);
  EXPECT_EQ(aerial.name(), "Node 5") << "an unnamed node is named by its index";
  EXPECT_EQ(aerial.transform().localScale(), Vector3(2, 2, 2));

  // The entry gave no name, so the instance takes that of the template's root.
  SceneObject* stack = e.Find("Stack");
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->transform().childCount(), 2);
  EXPECT_EQ(Child(*stack, 0).name(), "Bottom");
  EXPECT_EQ(Probes(Child(*stack, 0))[0]->speed, 2);
  EXPECT_EQ(Probes(Child(*stack, 1))[0]->speed, 9) << "the nested template's override";
  EXPECT_EQ(Child(*stack, 1).transform().localPosition(), Vector3(0, 1, 0));
  // Top's probe must aim at Top's own Lid, not at Bottom's or the template's, even though both
  // crates come from the same id 10.
  EXPECT_EQ(Probes(Child(*stack, 1))[0]->target.get(), &Child(Child(*stack, 1), 0));

  auto watcher = Probes(*e.Find("Watcher"));
  EXPECT_EQ(watcher[0]->target.get(), &Child(*crate, 2));
  // The path names an object, but the field is a Ref to a MeshRenderer, so it resolves to that
  // component on the object.
  EXPECT_EQ(watcher[0]->wheel.get(), body.transform().GetChild(0)->gameObject().GetComponent<MeshRenderer>());
}

TEST_F(SceneInstance, ABadEntryFailsTheLoadAtItsJsonPath) {
  // The two files place each other, so building either would not end without a check for cycles.
  Write("templates/loop_a.json", R"({"objects": [{"template": "templates/loop_b.json"}]})");
  Write("templates/loop_b.json", R"({"objects": [{"children": [{"template": "templates/loop_a.json"}]}]})");
  // Each level places the one below twenty times: 3.4 million objects from
  // files of some 600 bytes.
  for (int level = 0; level < 5; ++level) {
    // An object with 20 children: level 0 holds 1 + 20 = 21 objects, and each further level 1 + 20
    // times the one below, so 421, 8,421, 168,421 and 3,368,421.
    std::string kids;
    for (int i = 0; i < 20; ++i)
      kids += std::string(i ? "," : "") + (level ? R"({"template": "templates/bomb)" + std::to_string(level - 1) + R"(.json"})" : "{}");
    Write("templates/bomb" + std::to_string(level) + ".json", R"({"objects": [{"children": [)" + kids + "]}]}");
  }
  struct Case {
    const char* overrides;  // of a placed crate; null: `scene` is the whole file
    const char* needle;
    // Defaults to null, so a row that only tries an override on the crate can leave it out.
    const char* scene = nullptr;
  };
  // Needles are searched for within the error, so some rows check the full JSON path and others
  // just the reason. Several ask for one past the end: weights has elements 0 to 2, so [3] must
  // fail, and with two equal names #2 must fail.
  const Case cases[] = {
      {R"({"MeshRenderer.materials[0]": null})",
       R"(objects[0].overrides["MeshRenderer.materials[0]"]: object 'Crate' has no MeshRenderer)"},
      {R"({"SceneInstanceProbe.sped": 1})",
       R"(objects[0].overrides["SceneInstanceProbe.sped"]: type SceneInstanceProbe has no stored field 'sped')"},
      {R"({"SceneInstanceProbe.weights[3]": 1})",
       R"(objects[0].overrides["SceneInstanceProbe.weights[3]"]: field 'weights' has 3 elements, no [3])"},
      {R"({"SceneInstanceProbe.speed[0]": 1})", "field 'speed' holds a float, not a list"},
      {R"({"SceneInstanceProbe.weights[0]": "x"})",
       R"(objects[0].overrides["SceneInstanceProbe.weights[0]"]: expected a number)"},
      {R"({"Slat#1/SceneInstanceProbe#2.speed": 1})", "object 'Slat' has 2 SceneInstanceProbe, no #2"},
      {R"({"Lid/Knob/SceneInstanceProbe.speed": 1})",
       R"(objects[0].overrides["Lid/Knob/SceneInstanceProbe.speed"]: no child named 'Knob' under 'Lid')"},
      {R"({"Slat#2/SceneInstanceProbe.speed": 1})", "'Crate' has 2 children named 'Slat', no #2"},
      {R"({"SceneInstanceProbe": 1})", "an override names [child path/]Component[#k].field[[i]]"},
      {R"({"SceneInstanceProbe.target": {"id": 1, "path": "Lid"}})",
       R"(objects[0].overrides["SceneInstanceProbe.target"]: no object with id 1)"},
      {nullptr, "objects[0].template: cannot read ",
       R"({"objects": [{"template": "templates/none.json"}]})"},
      {nullptr, R"(objects[0].overrides: only an entry with a "template" takes overrides)",
       R"({"objects": [{"overrides": {}}]})"},
      {nullptr, "objects[0].components[0].target: no child named 'Nope' under 'Crate'",
       R"({"objects": [{"components": [{"type": "SceneInstanceProbe", "target": {"id": 1, "path": "Nope"}}]},
                       {"id": 1, "template": "templates/crate.json"}]})"},
      {nullptr,
       "objects[0].children[0].template: object templates use each other in a cycle: "
       "'templates/loop_a.json' -> 'templates/loop_b.json' -> 'templates/loop_a.json'",
       R"({"objects": [{"children": [{"template": "templates/loop_a.json"}]}]})"},
      // bomb3 builds (168,421 objects), its first copy in bomb4 would pass the budget.
      {nullptr, "objects[1].template: 'templates/bomb4.json': objects[0].children[0].template: "
                "the load would make more than 250000 objects",
       R"({"objects": [{}, {"template": "templates/bomb4.json"}]})"},
  };
  for (const Case& c : cases) {
    const std::string scene = c.scene ? std::string(c.scene)
                                      : R"({"objects": [{"template": "templates/crate.json", "overrides": )" +
                                            std::string(c.overrides) + "}]}";
    // All cases share one engine, so each load also shows that the failure before it left the
    // loader usable.
    SceneLoadResult r = Load(scene);
    EXPECT_FALSE(r) << scene;
    EXPECT_NE(r.error.find(c.needle), std::string::npos) << r.error;
  }
  // The budget is the load's: the next load starts afresh, with the built templates cached.
  ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/bomb2.json"}, {"template": "templates/bomb2.json"}]})"));
  // The count includes children as well as roots: 8,421 objects for each of the two copies, 16,842
  // in all.
  EXPECT_EQ(e.activeScene().objects().size(), 2u * (1 + 20 + 400 + 8000));
}

TEST_F(SceneInstance, AModelThatCannotBeReadLeavesAnEmptyObjectAndTheRestLoads) {
  // A glTF file that requires an extension the reader does not support must be refused as a whole,
  // which makes this a model that exists but cannot be read.
  Write("models/broken.gltf", R"({"asset": {"version": "2.0"}, "extensionsRequired": ["EXT_mystery"]})");
  LogCapture log;
  SceneLoadResult r = Load(R"({"objects": [
    {"template": "models/broken.gltf", "name": "Statue", "position": [1, 2, 3],
     "overrides": {"MeshRenderer.enabled": false}, "children": [{"name": "Plinth"}]},
    {"template": "models/cart.gltf", "name": "Cart"}, {"template": "models/broken.gltf"}]})");
  ASSERT_TRUE(r) << r.error;
  // The name comes from the file name without its extension.
  EXPECT_NE(e.Find("broken"), nullptr) << "an entry without a name: the model's own";
  SceneObject* statue = e.Find("Statue");
  ASSERT_NE(statue, nullptr);
  // The entry's override names a MeshRenderer that this object does not have. On a template that
  // fails the load, as tested above; here the model is missing, so the override is passed over.
  EXPECT_EQ(statue->components().size(), 1u) << "only its transform";
  EXPECT_EQ(statue->transform().localPosition(), Vector3(1, 2, 3));
  ASSERT_EQ(statue->transform().childCount(), 1);
  EXPECT_NE(e.Find("Cart"), nullptr);
  const std::string why = "'models/broken.gltf': the model requires extension 'EXT_mystery', which is not supported";
  std::vector<std::string> failures = e.assets().TakeModelFailures();
  // Two entries place the broken model, and each is reported, both in this list and in the log.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0], why);
  EXPECT_EQ(log.count(LogLevel::Error, why), 2);
  // Taking the failures empties the list, so a second call does not report the same ones again.
  EXPECT_TRUE(e.assets().TakeModelFailures().empty()) << "taken once";
}

TEST_F(SceneInstance, AModelsCamerasAndLightsArriveDisabledUntilAnOverride) {
  // The nodes have no parent, so they become the children of the placed object in file order: Eye
  // is 0 and Lamp is 1, which the lookup below relies on.
  Write("models/set.gltf", R"({"asset": {"version": "2.0"},
    "cameras": [{"type": "perspective", "perspective": {"yfov": 1.0, "znear": 0.5}}],
    "extensions": {"KHR_lights_punctual": {"lights": [{"type": "point", "intensity": 3}]}},
    "nodes": [{"name": "Eye", "camera": 0}, {"name": "Lamp", "extensions": {"KHR_lights_punctual": {"light": 0}}}]})");
  // The same model placed twice, with overrides on one only, so that Plain also shows that
  // enabling parts of Lit does not reach the other instance.
  ASSERT_TRUE(Load(R"({"objects": [{"template": "models/set.gltf", "name": "Plain"},
    {"template": "models/set.gltf", "name": "Lit", "overrides": {"Eye/Camera.enabled": true, "Lamp/Light.enabled": true}}]})"));
  auto parts = [&](const char* name) {
    SceneObject& root = *e.Find(name);
    return std::pair{Child(root, 0).GetComponent<Camera>(), Child(root, 1).GetComponent<Light>()};
  };
  auto [camera, light] = parts("Plain");
  // Checked before the pointers are used, since GetComponent gives null for a missing component.
  ASSERT_TRUE(camera && light);
  EXPECT_FALSE(camera->enabled());
  EXPECT_FALSE(light->enabled());
  EXPECT_FALSE(camera->orthographic);
  // glTF stores the angle in radians and the camera in degrees: 1 radian is 57.2958 degrees.
  EXPECT_NEAR(camera->fieldOfView, 57.2958f, 1e-3f);
  EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.5f);
  EXPECT_FLOAT_EQ(light->intensity, 3);
  EXPECT_EQ(light->lightType, LightType::Point);
  auto [litCamera, litLight] = parts("Lit");
  EXPECT_TRUE(litCamera->enabled());
  EXPECT_TRUE(litLight->enabled());
}

}  // namespace
