// Environment presets applied through the engine: fog, horizontal fog, sky,
// the background holder, the camera background and the roads.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/assets/Project.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Random.hpp"
#include "engine/scene/SceneObject.hpp"
#include "environment/EnvironmentManager.hpp"
#include "environment/EnvironmentSetter.hpp"

// Sets the private designer fields, as a scene file does.
struct EnvironmentTestAccess {
  // Fills the setter's private fields through plain pointers. The call has to come before the
  // setter's object is activated, since activation runs the creation step that may already use
  // them.
  static void Wire(EnvironmentSetter& s, eng::SceneObject* fog, eng::Material* mat, eng::SceneObject* backG) {
    s.HorizontalFog = fog;
    s.HorizontalFogMat = mat;
    s.BackG = backG;
  }
  // The argument types pick this overload for the manager. The list is taken by value and moved
  // in, so a caller can pass a braced list such as {chosen}.
  static void Wire(EnvironmentManager& m, std::vector<eng::Ref<EnvironmentPreset>> env, EnvironmentSetter* set,
                   bool active) {
    m.env = std::move(env);
    m.envSet = set;
    m.isActive = active;
  }
  // Returns the manager's own list by reference, so a test can empty it after the manager has
  // already run.
  static std::vector<eng::Ref<EnvironmentPreset>>& Env(EnvironmentManager& m) { return m.env; }
  static bool& Active(EnvironmentManager& m) { return m.isActive; }
  // Compares single components of the two vectors with the counts and offsets. The generator must
  // come straight from AddComponent, with no field changed in between.
  static void CheckConstruction(const BackgroundGenerator& g) {
    EXPECT_EQ(g.GridSpacing.x, 6);
    EXPECT_EQ(g.elementScale.y, 20);
    EXPECT_EQ(g.RowCount, 100);
    EXPECT_EQ(g.ColumnCount, 40);
    EXPECT_EQ(g.YOffset, -30);
    EXPECT_EQ(g.YVariation, 20);
  }
};

namespace {

using eng::Vector3;
using Access = EnvironmentTestAccess;

// The unique_ptr hands ownership to the engine's asset database, so the returned raw pointer must
// not be deleted by the test. T cannot be deduced from the argument and has to be named in the
// call.
template <class T>
T* Asset(eng::Engine& e) {
  return e.assets().Add(std::make_unique<T>());
}

// The callback returns true for a match as well as a miss, so the visit does not end at the first
// hit and duplicates are counted.
int CountNamed(eng::Engine& e, const char* name) {
  int n = 0;
  e.visitObjects(false, [&](eng::SceneObject& o) {
    n += o.name() == name;
    return true;
  });
  return n;
}

// The log capture is declared before the engine, so it is built first and destroyed last, and it
// is in place for the engine's whole life.
struct Env : ::testing::Test {
  eng::LogCapture log;
  eng::Engine e;
  eng::Material *road1 = nullptr, *road2 = nullptr, *fogMat = nullptr, *sky = nullptr, *element = nullptr;
  eng::Mesh *plane = nullptr, *custom = nullptr;
  eng::SceneObject *fog = nullptr, *backG = nullptr, *bgTemplate = nullptr;
  std::vector<eng::SceneObject*> roads;

  void SetUp() override {
    // Road() puts this tag on its objects, so the project has to know it before the first road is
    // made.
    eng::Project::Current().AddTag("Ground");
    road1 = Asset<eng::Material>(e);
    road2 = Asset<eng::Material>(e);
    fogMat = Asset<eng::Material>(e);
    sky = Asset<eng::Material>(e);
    element = Asset<eng::Material>(e);
    plane = Asset<eng::Mesh>(e);
    custom = Asset<eng::Mesh>(e);
    fog = e.CreateObject("HorizontalFog");
    backG = e.CreateObject("BackG");
    backG->AddComponent<eng::MeshFilter>();
    backG->AddComponent<eng::MeshRenderer>();
    // A position away from the origin makes the reset visible: the follow-camera test expects
    // exactly zero afterwards.
    backG->transform().setPosition({3, 4, 5});
    bgTemplate = e.CreateObject("Hills");
    bgTemplate->SetActive(false);
  }
  // Makes a tagged road with the given number of material slots. Each slot gets a fresh material,
  // so comparing pointers tells a recoloured slot from an untouched one. The names count up from
  // Road0, which lets a log check single out one road.
  eng::SceneObject* Road(int materials, bool renderer = true) {
    auto* r = e.CreateObject("Road" + std::to_string(roads.size()));
    r->setTag("Ground");
    if (renderer) {
      auto* mr = r->AddComponent<eng::MeshRenderer>();
      std::vector<eng::Material*> ms;
      for (int i = 0; i < materials; ++i) ms.push_back(Asset<eng::Material>(e));
      mr->setSharedMaterials(ms);
    }
    roads.push_back(r);
    return r;
  }
  // Builds a preset with every reference filled and its fog, road and background switches left at
  // their defaults, so a test turns on just what it needs. The plane and custom placements differ,
  // (0, 1, 50) against (9, 9, 9), to show which one was applied.
  EnvironmentPreset* Preset() {
    auto* p = Asset<EnvironmentPreset>(e);
    p->RoadMat1 = road1;
    p->RoadMat2 = road2;
    p->skybox = sky;
    p->elementMaterial = element;
    p->CameraMeshBackgroundPlane = plane;
    p->CameraMeshBackgroundCustom = custom;
    auto* place = Asset<Position_Preset>(e);
    place->Position = {0, 1, 50};
    place->Rotation = {0, 180, 0};
    place->Scale = {10, 10, 1};
    p->PlanePreset = place;
    auto* other = Asset<Position_Preset>(e);
    other->Position = {9, 9, 9};
    other->Scale = {1, 1, 1};
    p->CustomPreset = other;
    return p;
  }
  // A setter whose fields are set before its creation step, as a scene file does.
  EnvironmentSetter* Setter(EnvironmentPreset* designer) {
    auto* o = e.CreateObject("Environment");
    // While the object is inactive the component's creation step waits. SetActive(true) below runs
    // it with the fields already wired, so a preset with hasRoad recolours the roads before this
    // function returns. Roads must therefore exist before the call.
    o->SetActive(false);
    auto* s = o->AddComponent<EnvironmentSetter>();
    s->environment = designer;
    Access::Wire(*s, fog, fogMat, backG);
    o->SetActive(true);
    return s;
  }
};

// Applies a preset with fog and then one without. The second has to clear the fog flag but leave
// colour and distances as the first wrote them, so the expected 0.4, 20 and 120 come from the
// earlier preset.
TEST_F(Env, MainFogOnSetsLinearFogAndOffKeepsTheLastValues) {
  EnvironmentPreset* p = Preset();
  p->mainFog = true;
  p->mainFogColor = {0.2f, 0.3f, 0.4f, 1};
  p->fogStartDistance = 20;
  p->fogEndDistance = 120;
  EnvironmentSetter* s = Setter(p);
  s->SetEnvironment();
  eng::RenderSettings& rs = eng::RenderSettings::Get();
  EXPECT_TRUE(rs.fog);
  EXPECT_EQ(rs.fogMode, eng::FogMode::Linear);
  EXPECT_EQ(rs.fogStartDistance, 20);
  EXPECT_EQ(rs.fogEndDistance, 120);
  EXPECT_EQ(rs.skybox.get(), sky);
  EnvironmentPreset* off = Preset();
  off->skybox = nullptr;
  s->environment = off;
  s->SetEnvironment();
  EXPECT_FALSE(rs.fog);
  EXPECT_EQ(rs.fogColor.b, 0.4f);
  EXPECT_EQ(rs.fogStartDistance, 20);
  EXPECT_EQ(rs.fogEndDistance, 120);
  EXPECT_EQ(rs.skybox.get(), nullptr);  // set also when empty
}

// Applying the same preset twice must not stack backgrounds: one holder with one child remains.
// The holder hangs under the setter because the preset does not follow the camera.
TEST_F(Env, HorizontalFogAndOneBackgroundHolderAfterTwoCalls) {
  EnvironmentPreset* p = Preset();
  p->horizontalFog = true;
  p->horizontalFogColor = {1, 0.5f, 0, 1};
  p->background = bgTemplate;
  EnvironmentSetter* s = Setter(p);
  s->SetEnvironment();
  s->SetEnvironment();
  EXPECT_TRUE(fog->activeSelf());
  EXPECT_EQ(fogMat->color().g, 0.5f);
  EXPECT_EQ(CountNamed(e, "Background_Holder"), 1);
  eng::SceneObject* holder = e.Find("Background_Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->transform().parent(), &s->transform());
  EXPECT_EQ(holder->transform().childCount(), 1);
  // No camera background and no follow: BackG is switched off.
  EXPECT_FALSE(backG->activeSelf());
  p->horizontalFog = false;
  s->SetEnvironment();
  EXPECT_FALSE(fog->activeSelf());
}

// Here BackG serves as the moving parent and not as a picture, so it stays active with its
// renderer off. It is also reset from (3, 4, 5) to the origin at unit scale, which keeps its own
// placement from shifting or stretching the holder.
TEST_F(Env, FollowCameraWithoutCameraBackgroundParentsTheHolderUnderBackG) {
  EnvironmentPreset* p = Preset();
  p->isBackgroundFollowCamera = true;
  p->background = bgTemplate;
  Setter(p)->SetEnvironment();
  EXPECT_TRUE(backG->activeSelf());
  EXPECT_EQ(backG->transform().position(), Vector3{});
  EXPECT_EQ(backG->transform().localScale(), Vector3(1, 1, 1));
  EXPECT_FALSE(backG->GetComponent<eng::MeshRenderer>()->enabled());
  eng::SceneObject* holder = e.Find("Background_Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->transform().parent(), &backG->transform());
}

TEST_F(Env, CameraBackgroundUsesThePlaneAndItsPlacementUnlessCustom) {
  EnvironmentPreset* p = Preset();
  p->isCameraBackground = true;
  EnvironmentSetter* s = Setter(p);
  s->SetEnvironment();
  auto* mr = backG->GetComponent<eng::MeshRenderer>();
  EXPECT_TRUE(backG->activeSelf());
  EXPECT_TRUE(mr->enabled());
  EXPECT_EQ(backG->GetComponent<eng::MeshFilter>()->mesh(), plane);
  EXPECT_EQ(backG->transform().position(), Vector3(0, 1, 50));
  // The angle passes through a rotation and back, so it is compared with a tolerance, while
  // position and scale are expected exactly.
  EXPECT_NEAR(backG->transform().eulerAngles().y, 180, 1e-3f);
  EXPECT_EQ(backG->transform().localScale(), Vector3(10, 10, 1));
  EXPECT_EQ(mr->sharedMaterialAt(0), element);
  // Only this flag changes before the second call, so the new mesh and position show that BackG is
  // placed again on each call and does not keep the plane's values.
  p->isCustomBG = true;
  s->SetEnvironment();
  EXPECT_EQ(backG->GetComponent<eng::MeshFilter>()->mesh(), custom);
  EXPECT_EQ(backG->transform().position(), Vector3(9, 9, 9));
}

// Roads are coloured twice: first by the setter's creation step with the designer preset, then by
// the manager with its chosen one. The chosen preset swaps the two road materials, so the final
// slots prove that the second pass won.
TEST_F(Env, RoadsRecolouredAtCreationAndAgainOnTheManagersFirstFrame) {
  eng::SceneObject* a = Road(3);
  eng::SceneObject* b = Road(2);
  // Remembered before any recolouring, because a preset supplies two road materials and a third
  // slot must keep what it had.
  eng::Material* third = a->GetComponent<eng::MeshRenderer>()->sharedMaterialAt(2);
  EnvironmentPreset* designer = Preset();
  designer->hasRoad = true;
  EnvironmentSetter* s = Setter(designer);
  EXPECT_EQ(log.count(eng::LogLevel::Info, "Setting Roads"), 1);
  EnvironmentPreset* chosen = Preset();
  chosen->hasRoad = true;
  chosen->RoadMat1 = road2;
  chosen->RoadMat2 = road1;
  auto* mo = e.CreateObject("EnvironmentManager");
  mo->SetActive(false);
  auto* m = mo->AddComponent<EnvironmentManager>();
  Access::Wire(*m, {chosen}, s, true);
  mo->SetActive(true);
  // The manager acts on its first frame, not on activation, so the new preset and the second log
  // line appear only after this tick.
  e.Tick(1.0f / 60);
  EXPECT_EQ(s->environment.get(), chosen);  // the only preset is always chosen
  EXPECT_EQ(log.count(eng::LogLevel::Info, "Setting Roads"), 2);
  for (eng::SceneObject* r : {a, b}) {
    auto* mr = r->GetComponent<eng::MeshRenderer>();
    EXPECT_EQ(mr->sharedMaterialAt(0), road2);
    EXPECT_EQ(mr->sharedMaterialAt(1), road1);
  }
  EXPECT_EQ(a->GetComponent<eng::MeshRenderer>()->sharedMaterialAt(2), third);
}

// The short road sits between two good ones. With 2, 1 and 2 slots, the first is recoloured, the
// second logs an error by name, and the third keeps its old material because the loop ended. This
// relies on roads being visited in creation order.
TEST_F(Env, ARoadWithTooFewMaterialsStopsTheLoopThere) {
  eng::SceneObject* good = Road(2);
  eng::SceneObject* bad = Road(1);
  eng::SceneObject* later = Road(2);
  eng::Material* laterOld = later->GetComponent<eng::MeshRenderer>()->sharedMaterialAt(0);
  EnvironmentPreset* p = Preset();
  p->hasRoad = true;
  Setter(p);
  EXPECT_EQ(good->GetComponent<eng::MeshRenderer>()->sharedMaterialAt(0), road1);
  EXPECT_EQ(later->GetComponent<eng::MeshRenderer>()->sharedMaterialAt(0), laterOld);
  EXPECT_EQ(log.count(eng::LogLevel::Error, "'" + bad->name() + "'"), 1);
}

TEST_F(Env, InactiveManagerTouchesNothingAndAnEmptyListKeepsTheDesignerPreset) {
  EnvironmentPreset* designer = Preset();
  designer->mainFog = true;
  EnvironmentSetter* s = Setter(designer);
  auto* mo = e.CreateObject("EnvironmentManager");
  mo->SetActive(false);
  auto* m = mo->AddComponent<EnvironmentManager>();
  Access::Wire(*m, {Preset()}, s, false);
  mo->SetActive(true);
  e.Tick(1.0f / 60);
  // The designer preset asks for fog, yet none is set: creating the setter does not apply the
  // whole preset, and the inactive manager never calls for it.
  EXPECT_FALSE(eng::RenderSettings::Get().fog);
  EXPECT_EQ(s->environment.get(), designer);
  EXPECT_EQ(CountNamed(e, "Background_Holder"), 0);

  Access::Env(*m).clear();
  Access::Active(*m) = true;
  // The tick above has already used up the manager's first frame, so the step is called by hand to
  // run it again with the flag on and an empty list.
  m->OnFirstFrame();
  EXPECT_EQ(s->environment.get(), designer);
  EXPECT_EQ(log.count(eng::LogLevel::Error, "env holds no preset"), 1);
}

TEST_F(Env, PresetsCarryTheirDefaultNamesAndTheGeneratorItsConstructionValues) {
  EXPECT_EQ(EnvironmentPreset().name(), "EnvironmentPreset");
  EXPECT_EQ(Position_Preset().name(), "Position_Preset");
  // The tick further down gives this generator a first frame with nothing but its construction
  // values.
  auto* g = e.CreateObject("BG")->AddComponent<BackgroundGenerator>();
  Access::CheckConstruction(*g);
  e.Tick(1.0f / 60);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

}  // namespace
