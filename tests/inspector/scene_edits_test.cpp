// The inspector's edits: live and at the loaded document's address (a plain
// object's entry, an instance child's override key), and a save that writes
// the document with them, never the simulated state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/SceneFile.hpp"
#include "engine/host/HotReload.hpp"
#include "engine/inspector/SceneEdits.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/Scene.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Runs the inspector's edit functions on real scene files in a temporary directory. An edit has
// two targets, the running object and the scene document kept in memory, and its result tells them
// apart: live for the first, saved for the second, with a reason in why. Saved does not mean on
// disk; only Save writes the file, and Unsaved reports edits still waiting for it. The fixture
// therefore has documents kept before it loads a scene, and tests of the file itself save, load
// again and look at what came back.
class EditProbe : public Behaviour {
  CG_OBJECT(EditProbe)
 public:
  float speed = 1;
  Ref<SceneObject> target;
};
// The registered name, not the class name, is what the scene files use as the component type and
// what override keys contain.
CG_DEFINE_TYPE(EditProbe, Behaviour, "InspectorEditProbe") {
  b.field("speed", &EditProbe::speed);
  b.field("target", &EditProbe::target);
}

// A crate template (a lid and two slats, each with a probe) placed once, and a plain box.
struct SceneEdits : ::testing::Test {
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("cg_inspector_edits_" + std::to_string(::getpid()));
  Engine e;
  void SetUp() override {
    // Must come before the load below, because Doc() reads the document which that load leaves
    // behind. The switch is global, so TearDown turns it off again.
    KeepSceneDocuments(true);
    fs::create_directories(dir / "templates");
    // The root's probe has its own speed and the two slats share a name, so the tests can tell a
    // template value from an override and one sibling from the other.
    Write("templates/crate.json", R"({"objects": [{"name": "Crate",
      "components": [{"type": "InspectorEditProbe", "speed": 2}],
      "children": [{"name": "Lid", "components": [{"type": "InspectorEditProbe"}]},
                   {"name": "Slat", "components": [{"type": "InspectorEditProbe"}]},
                   {"name": "Slat", "components": [{"type": "InspectorEditProbe"}]}]}]})");
    // Box is entry 0 and has no id; Crate A is entry 1 with id 7. The document addresses and the
    // ids expected in the tests below rest on this.
    Write("s.scene.json", R"({"name": "s", "objects": [
      {"name": "Box", "position": [1, 2, 3], "components": [{"type": "InspectorEditProbe", "speed": 4}]},
      {"id": 7, "name": "Crate A", "template": "templates/crate.json"}]})");
    // Scene and template paths are given relative to this root, so it is set before anything
    // loads.
    e.assets().setRoot(dir.string());
    InstallSceneFileLoader(e);
    ASSERT_TRUE(e.LoadSceneFileNow("s.scene.json"));
  }
  void TearDown() override {
    KeepSceneDocuments(false);
    fs::remove_all(dir);
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next line runs.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  Json File() {
    std::ifstream in(dir / "s.scene.json");
    return Json::parse(in);
  }
  // Looks up the active scene at every call, so after a load it gives the new scene's document. It
  // is a reference to the document itself, not a copy.
  Json& Doc() { return *inspector::DocumentOf(e.activeScene())->doc; }
  // The object must carry an EditProbe; the result is dereferenced at once.
  static EditProbe& Probe(SceneObject& o) { return *o.GetComponent<EditProbe>(); }
  SceneObject& Find(const std::string& path) {
    SceneObject* o = e.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Goes through the component's run-time type, so it finds fields of a Transform as well as of
  // the probe.
  static const FieldBase& Field(const Component& c, const char* name) { return *c.type().findField(name); }
};

TEST_F(SceneEdits, AnEditGoesLiveAndToItsAddressInTheDocument) {
  SceneObject& crate = Find("Crate A");
  // Children keep the template's order: 0 is the lid, 1 the first slat, 2 the second.
  SceneObject& secondSlat = crate.transform().GetChild(2)->gameObject();
  struct Case {
    const char* what;
    Component* component;
    const char* field;
    Json value;
    const char* pointer;  // where the document holds it
  };
  // A plain object's edit goes into its own entry, where a transform's localPosition is stored as
  // "position". Anything inside an instance goes into the overrides of the instance's entry, under
  // a key made of child path, type and field. In a JSON pointer "~1" stands for a slash, so
  // "Lid~1InspectorEditProbe.speed" addresses the key "Lid/InspectorEditProbe.speed". The root
  // itself has no child path, and the second slat is told from the first by "#1".
  const Case cases[] = {
      {"a plain object's component", &Probe(Find("Box")), "speed", 9, "/objects/0/components/0/speed"},
      {"a plain object's transform", &Find("Box").transform(), "localPosition", {4, 5, 6}, "/objects/0/position"},
      {"the instance root's template component", &Probe(crate), "speed", 3, "/objects/1/overrides/InspectorEditProbe.speed"},
      {"an instance child", &Probe(crate.transform().GetChild(0)->gameObject()), "speed", 5, "/objects/1/overrides/Lid~1InspectorEditProbe.speed"},
      {"the second of two same-named children", &Probe(secondSlat), "speed", 6,
       "/objects/1/overrides/Slat#1~1InspectorEditProbe.speed"},
      {"a transform inside an instance", &secondSlat.transform(), "localScale", {2, 2, 2},
       "/objects/1/overrides/Slat#1~1Transform.localScale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inspector::EditResult r = inspector::ApplyField(e, *c.component, Field(*c.component, c.field), c.value);
    EXPECT_TRUE(r.live && r.saved) << r.why;
    Json now;
    WriteContext w;
    // Reads the running value back through the field's own writer, so one check serves numbers and
    // vectors alike.
    Field(*c.component, c.field).write(c.component, now, w);
    // Vector parts are compared as floats, one by one, so that rounding or an integer in the
    // expected value does not fail the test.
    if (c.value.is_array())
      for (size_t i = 0; i < c.value.size(); ++i) EXPECT_FLOAT_EQ(now[i].get<float>(), c.value[i].get<float>());
    else
      EXPECT_EQ(now, c.value);
    EXPECT_EQ(Doc()[Json::json_pointer(c.pointer)], c.value);
  }
  EXPECT_TRUE(inspector::Unsaved(e.activeScene()));
}

TEST_F(SceneEdits, WhatTheFileCannotHoldIsLiveOnlyAndSaysWhy) {
  SceneObject* spawned = e.CreateObject("Spawned");
  auto* p = spawned->AddComponent<EditProbe>();
  // The object was created by code after the load, so the document has no entry to hold the edit.
  // The running value changes all the same.
  inspector::EditResult r = inspector::ApplyField(e, *p, Field(*p, "speed"), 8);
  EXPECT_TRUE(r.live);
  EXPECT_FALSE(r.saved);
  EXPECT_NE(r.why.find("while playing"), std::string::npos) << r.why;
  EXPECT_FLOAT_EQ(p->speed, 8);
  // A value the field cannot take changes nothing, live or in the file.
  EditProbe& box = Probe(Find("Box"));
  // Text for a float field is refused before either side is touched: the speed stays 4 in the
  // object and in the document.
  r = inspector::ApplyField(e, box, Field(box, "speed"), "fast");
  EXPECT_FALSE(r.live || r.saved);
  EXPECT_FLOAT_EQ(box.speed, 4);
  EXPECT_EQ(Doc()["objects"][0]["components"][0]["speed"], 4);
  // Neither a live-only edit nor a refused one marks the scene as unsaved.
  EXPECT_FALSE(inspector::Unsaved(e.activeScene()));
}

TEST_F(SceneEdits, ReferencesAreWrittenAsTheFileNamesObjects) {
  EditProbe& box = Probe(Find("Box"));
  SceneObject& lid = Find("Crate A").transform().GetChild(0)->gameObject();
  // The lid comes from the template and has no id, so it is named by its instance's id and the
  // path below it.
  Json toLid = inspector::ReferenceValue(e, e.activeScene(), &lid);
  EXPECT_EQ(toLid, (Json{{"id", 7}, {"path", "Lid"}}));
  ASSERT_TRUE(inspector::ApplyField(e, box, Field(box, "target"), toLid).saved);
  EXPECT_EQ(box.target.get(), &lid);
  // An object without an id gets the next free one in its entry.
  EditProbe& crateProbe = Probe(Find("Crate A"));
  // Asking for the reference already changes the document, before any field is set: 7 is taken by
  // the crate, so Box's entry receives 8.
  Json toBox = inspector::ReferenceValue(e, e.activeScene(), &Find("Box"));
  EXPECT_EQ(toBox, 8);
  EXPECT_EQ(Doc()["objects"][0]["id"], 8);
  ASSERT_TRUE(inspector::ApplyField(e, crateProbe, Field(crateProbe, "target"), toBox).saved);
  EXPECT_EQ(crateProbe.target.get(), &Find("Box"));
}

TEST_F(SceneEdits, SaveWritesTheDocumentWithTheEditsAndReloads) {
  ASSERT_TRUE(inspector::Rename(Find("Box"), "Chest").saved);
  SceneObject& crateA = Find("Crate A");
  SceneObject& lid = crateA.transform().GetChild(0)->gameObject();
  ASSERT_TRUE(inspector::SetActive(crateA, false).saved);
  EXPECT_FALSE(inspector::Rename(lid, "Top").saved);  // from the template: the file has no name for it
  std::string why;
  ASSERT_TRUE(inspector::Save(e, e.activeScene(), &why)) << why;
  EXPECT_FALSE(inspector::Unsaved(e.activeScene()));
  // The name a save uses while writing must not be left behind once it has succeeded.
  EXPECT_FALSE(fs::exists(dir / "s.scene.json.saving"));
  std::ifstream in(dir / "s.scene.json");
  std::stringstream text;
  text << in.rdbuf();
  // Formatting the saved text again gives the same text, so saving twice without an edit would not
  // alter the file.
  EXPECT_EQ(text.str(), inspector::FormatSceneForSave(Json::parse(text.str()), e.assets(), "s.scene.json"));
  ASSERT_TRUE(e.LoadSceneFileNow("s.scene.json"));
  ASSERT_NE(e.Find("Chest"), nullptr);
  EXPECT_EQ(e.Find("Box"), nullptr);
  SceneObject* crate = nullptr;
  // Goes over the roots because the crate was saved inactive; this way the check does not depend
  // on how a lookup by path treats inactive objects.
  for (SceneObject* r : e.activeScene().roots())
    if (r->name() == "Crate A") crate = r;
  ASSERT_NE(crate, nullptr);
  EXPECT_FALSE(crate->activeSelf());
}

TEST_F(SceneEdits, SaveNeverWritesTheSimulatedState) {
  Write("ball.scene.json", R"({"name": "ball", "objects": [
    {"name": "Ball", "position": [0, 5, 0], "components": [{"type": "Body2D"}, {"type": "CircleCollider2D"}]},
    {"name": "Coin", "components": [{"type": "InspectorEditProbe"}]}]})");
  ASSERT_TRUE(e.LoadSceneFileNow("ball.scene.json"));
  // Half a second of simulation, enough to move the ball away from its starting height of 5.
  for (int i = 0; i < 30; ++i) e.Tick(1 / 60.0f);
  ASSERT_LT(Find("Ball").transform().position().y, 4.9f);  // it fell
  // Destroyed through the engine as a game would do it, not through the inspector's Delete, so its
  // entry stays in the document.
  e.Destroy(e.Find("Coin"));  // collected
  e.CreateObject("Spawned");
  e.Tick(1 / 60.0f);
  // One real edit, so the save has something to write beside the state it must leave out.
  ASSERT_TRUE(inspector::Rename(Find("Ball"), "Heavy Ball").saved);
  std::string why;
  ASSERT_TRUE(inspector::Save(e, e.activeScene(), &why)) << why;
  ASSERT_TRUE(e.LoadSceneFileNow("ball.scene.json"));
  SceneObject& ball = Find("Heavy Ball");
  // The height is the one in the file, not where the ball had fallen to.
  EXPECT_FLOAT_EQ(ball.transform().position().y, 5);
  EXPECT_NE(e.Find("Coin"), nullptr);
  EXPECT_EQ(e.Find("Spawned"), nullptr);
}

TEST_F(SceneEdits, TheHotReloadSkipsTheSaveButNotALaterOutsideChange) {
  // Made before the edit and the save, so the write happens while it is already there to notice.
  HotReload reload(e, false);
  SceneObject* box = &Find("Box");
  ASSERT_TRUE(inspector::ApplyField(e, Probe(*box), Field(Probe(*box), "speed"), 6).saved);
  std::string why;
  ASSERT_TRUE(inspector::Save(e, e.activeScene(), &why)) << why;
  // Called before the first Poll, so the inspector's own write is not taken for an outside change.
  reload.Ignore("s.scene.json");
  // Polled over a while: the watcher's events may come a moment after the write.
  auto reloadedWithin = [&](double seconds) {
    // Returns at the first reload, so a time limit is spent in full only when none comes: the 0.6
    // seconds below always pass, while the 3 are just an upper bound.
    for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
      if (reload.Poll()) return true;
    return false;
  };
  EXPECT_FALSE(reloadedWithin(0.6));
  // A reload would build new objects, so finding the same pointer shows that none took place.
  EXPECT_EQ(e.Find("Box"), box) << "the running scene was kept";
  Write("s.scene.json", R"({"name": "s", "objects": [{"name": "Outside"}]})");
  EXPECT_TRUE(reloadedWithin(3));
  EXPECT_NE(e.Find("Outside"), nullptr);
}

TEST_F(SceneEdits, DuplicatesAndDeletesAreSavedAsEntries) {
  // A pair that names itself and its child, a box that names the pair's child.
  Write("d.scene.json", R"({"name": "d", "objects": [
    {"id": 1, "name": "Pair", "components": [{"type": "InspectorEditProbe", "target": 2}],
     "children": [{"id": 2, "name": "Half", "components": [{"type": "InspectorEditProbe", "target": 1}]}]},
    {"id": 3, "name": "Box", "components": [{"type": "InspectorEditProbe", "target": 2}]},
    {"name": "Last", "components": [{"type": "InspectorEditProbe", "speed": 7}]}]})");
  ASSERT_TRUE(e.LoadSceneFileNow("d.scene.json"));
  inspector::DuplicateResult dup = inspector::Duplicate(e, Find("Pair"));
  ASSERT_TRUE(dup.live && dup.saved) << dup.why;
  EXPECT_EQ(dup.copy->name(), "Pair (1)");
  // "(1)" is in use by now, so the second copy takes the next number.
  EXPECT_EQ(inspector::Duplicate(e, Find("Pair")).copy->name(), "Pair (2)");
  // An edit of the copy lands in the copy's entry.
  ASSERT_TRUE(inspector::ApplyField(e, Probe(*dup.copy), Field(Probe(*dup.copy), "speed"), 9).saved);
  // Deleting Box, then the original pair: Box's reference went with it, the
  // copy's references stay inside the copy.
  ASSERT_TRUE(inspector::Delete(e, Find("Box")).saved);
  std::vector<std::string> warnings;
  // No warning is due: the pair's two objects name only each other and go together, and Box, the
  // one outsider that named Half, is already gone.
  EXPECT_TRUE(inspector::Delete(e, Find("Pair"), &warnings).saved);
  EXPECT_TRUE(warnings.empty()) << warnings[0];
  // Entries after the deleted ones moved up: an edit of Last still finds its own.
  ASSERT_TRUE(inspector::ApplyField(e, Probe(Find("Last")), Field(Probe(Find("Last")), "speed"), 8).saved);
  e.Tick(0.02f);
  // A run-time object stays run-time only.
  SceneObject* spawned = e.CreateObject("Spawned");
  // A copy of an object that has no entry gets none either, so the new object exists only while
  // the scene runs.
  inspector::DuplicateResult runtime = inspector::Duplicate(e, *spawned);
  EXPECT_TRUE(runtime.live && !runtime.saved);
  EXPECT_NE(runtime.why.find("made while playing"), std::string::npos) << runtime.why;
  EXPECT_TRUE(inspector::Unsaved(e.activeScene()));
  std::string why;
  ASSERT_TRUE(inspector::Save(e, e.activeScene(), &why)) << why;
  ASSERT_TRUE(e.LoadSceneFileNow("d.scene.json"));
  std::vector<std::string> roots;
  for (SceneObject* r : e.activeScene().roots()) roots.push_back(r->name());
  // Both copies follow Last in the order they were made; the pair, Box and the two run-time
  // objects are absent.
  EXPECT_EQ(roots, (std::vector<std::string>{"Last", "Pair (1)", "Pair (2)"}));
  SceneObject& copy = Find("Pair (1)");
  SceneObject& half = copy.transform().GetChild(0)->gameObject();
  // In the original these references were ids 2 and 1. The copy got ids of its own and its
  // references were turned to them, so parent and child still name each other.
  EXPECT_EQ(Probe(copy).target.get(), &half);
  EXPECT_EQ(Probe(half).target.get(), &copy);
  EXPECT_FLOAT_EQ(Probe(copy).speed, 9);
  EXPECT_FLOAT_EQ(Probe(Find("Last")).speed, 8);
  EXPECT_NE(Probe(Find("Pair (2)")).target.get(), &half) << "each copy names its own child";
}

TEST_F(SceneEdits, ADeletedObjectsReferencesBecomeNoneWithAWarning) {
  std::vector<std::string> warnings;
  EditProbe& box = Probe(Find("Box"));
  SceneObject& lid = Find("Crate A").transform().GetChild(0)->gameObject();
  ASSERT_TRUE(inspector::ApplyField(e, box, Field(box, "target"), inspector::ReferenceValue(e, e.activeScene(), &lid)).saved);
  // Deleting the crate takes its children along, so a reference to the lid inside it is lost as
  // well.
  ASSERT_TRUE(inspector::Delete(e, Find("Crate A"), &warnings).saved);
  ASSERT_EQ(warnings.size(), 1u);
  // The warning names the object, component and field that held the reference, not the object
  // deleted.
  EXPECT_NE(warnings[0].find("Box/InspectorEditProbe.target"), std::string::npos) << warnings[0];
  EXPECT_TRUE(Doc()["objects"][0]["components"][0]["target"].is_null());
  EXPECT_EQ(Doc()["objects"].size(), 1u);
  // Inside an instance, a child has no entry of its own: live only.
  Write("t.scene.json", R"({"name": "t", "objects": [{"name": "Crate B", "template": "templates/crate.json"}]})");
  ASSERT_TRUE(e.LoadSceneFileNow("t.scene.json"));
  // The lid vanishes from the running scene, but the document is unchanged, which is why nothing
  // counts as unsaved.
  inspector::EditResult r = inspector::Delete(e, Find("Crate B").transform().GetChild(0)->gameObject());
  EXPECT_TRUE(r.live && !r.saved);
  EXPECT_FALSE(inspector::Unsaved(e.activeScene()));
}

TEST_F(SceneEdits, NamePathsCountSameNamedSiblings) {
  SceneObject& crate = Find("Crate A");
  // The path is relative to the instance root, so the root's own is empty. A later sibling of the
  // same name gets the number of those before it: the first slat stays bare, the second becomes
  // "#1". The override keys use the same form.
  EXPECT_EQ(inspector::NamePath(crate, crate), "");
  EXPECT_EQ(inspector::NamePath(crate, crate.transform().GetChild(1)->gameObject()), "Slat");
  EXPECT_EQ(inspector::NamePath(crate, crate.transform().GetChild(2)->gameObject()), "Slat#1");
}

}  // namespace
