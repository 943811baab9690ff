/*
 * Applies the current preset to the render settings and to scene objects. SetEnvironment works in
 * a fixed order: fog and sky, then removal of the old background holder, then SetBackground, then
 * the roads. An exception from SetBackground therefore leaves the fog and sky changed but the
 * roads untouched. The preset must be assigned before either OnCreate or SetEnvironment runs,
 * since both read it without a check.
 */
#include "environment/EnvironmentSetter.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/Transform.hpp"

CG_DEFINE_TYPE(EnvironmentSetter, eng::Behaviour, "EnvironmentSetter") {
  b.field("environment", &EnvironmentSetter::environment);
  b.field("HorizontalFog", &EnvironmentSetter::HorizontalFog, eng::kSerializeField);
  b.field("HorizontalFogMat", &EnvironmentSetter::HorizontalFogMat, eng::kSerializeField);
  b.field("BackG", &EnvironmentSetter::BackG, eng::kSerializeField);
}

// Touches the roads alone; fog, sky and background wait for a SetEnvironment call, which repeats
// the road step with whatever preset is set by then.
void EnvironmentSetter::OnCreate() {
  if (environment->hasRoad) SetRoadsMat();
}

void EnvironmentSetter::SetEnvironment() {
  eng::RenderSettings& rs = eng::RenderSettings::Get();
  if (environment->mainFog) {
    rs.fog = true;
    rs.fogColor = environment->mainFogColor;
    rs.fogMode = eng::FogMode::Linear;
    rs.fogStartDistance = static_cast<float>(environment->fogStartDistance);
    rs.fogEndDistance = static_cast<float>(environment->fogEndDistance);
  } else {
    rs.fog = false;
  }
  if (environment->horizontalFog) {
    HorizontalFog->SetActive(true);
    HorizontalFogMat->setColor(environment->horizontalFogColor);
  } else {
    // The material keeps its last colour, which is set again when a preset turns the layer on.
    HorizontalFog->SetActive(false);
  }
  rs.skybox = environment->skybox;
  eng::Engine& e = *eng::Engine::Of(*this);
  // At once, not at the end of the frame: the new holder takes the same name.
  if (eng::SceneObject* old = e.Find("Background_Holder")) e.DestroyImmediate(old);
  SetBackground();
  if (environment->hasRoad) SetRoadsMat();
}

void EnvironmentSetter::SetBackground() {
  eng::Engine& e = *eng::Engine::Of(*this);
  eng::SceneObject* holder = e.CreateObject("Background_Holder", &transform());
  if (environment->background) e.Clone(*environment->background, &holder->transform());
  // Switched on before the modes are examined; the last line switches it off again when neither
  // mode flag is set.
  BackG->SetActive(true);
  eng::MeshRenderer* mr = BackG->GetComponent<eng::MeshRenderer>();
  // Makes BackG a bare parent for the holder, with its own renderer off. If isCameraBackground is
  // set too, the next block turns the renderer back on and moves BackG, and the holder, now its
  // child, is carried along.
  if (environment->isBackgroundFollowCamera) {
    BackG->transform().setPosition({0, 0, 0});
    BackG->transform().setEulerAngles({0, 0, 0});
    BackG->transform().setLocalScale({1, 1, 1});
    holder->transform().SetParent(&BackG->transform(), true);
    if (!mr) throw eng::MissingReferenceError("EnvironmentSetter: BackG has no MeshRenderer");
    mr->setEnabled(false);
  }
  if (environment->isCameraBackground && BackG) {
    auto* mf = BackG->GetComponent<eng::MeshFilter>();
    if (!mr || !mf) throw eng::MissingReferenceError("EnvironmentSetter: BackG needs a MeshFilter and a MeshRenderer");
    mr->setEnabled(true);
    Position_Preset* place;
    if (environment->isCustomBG) {
      mf->setMesh(environment->CameraMeshBackgroundCustom.get());
      place = environment->CustomPreset.get();
    } else {
      mf->setMesh(environment->CameraMeshBackgroundPlane.get());
      place = environment->PlanePreset.get();
    }
    // Checked after the mesh has been swapped, so a missing placement leaves the new mesh on BackG
    // at its previous position.
    if (!place) throw eng::MissingReferenceError("EnvironmentSetter: the preset has no placement for its background mesh");
    BackG->transform().setPosition(place->Position);
    BackG->transform().setEulerAngles(place->Rotation);
    BackG->transform().setLocalScale(place->Scale);
    mr->setSharedMaterials({environment->elementMaterial.get()});
    return;
  }
  if (BackG && !environment->isBackgroundFollowCamera) BackG->SetActive(false);
}

void EnvironmentSetter::SetRoadsMat() {
  eng::Engine& e = *eng::Engine::Of(*this);
  // Rebuilt on every call, so roads found for an earlier preset do not linger.
  roads.clear();
  for (eng::SceneObject* r : e.FindAllWithTag("Ground")) roads.emplace_back(r);
  eng::Log::Info("Setting Roads");
  for (auto& road : roads) {
    auto* mr = road->GetComponent<eng::MeshRenderer>();
    if (!mr) {
      eng::Log::Error("EnvironmentSetter: road '" + road->name() + "' has no MeshRenderer; later roads keep their materials");
      return;
    }
    // Edits a local list and hands it back whole, which preserves extra slots: a road with three
    // materials gets new ones in slots 0 and 1 and keeps slot 2.
    std::vector<eng::Material*> mats = mr->sharedMaterials();
    if (mats.size() < 2) {
      eng::Log::Error("EnvironmentSetter: road '" + road->name() + "' has " + std::to_string(mats.size()) +
                      " material(s), needs 2; later roads keep their materials");
      return;
    }
    mats[0] = environment->RoadMat1.get();
    mats[1] = environment->RoadMat2.get();
    mr->setSharedMaterials(mats);
  }
}
