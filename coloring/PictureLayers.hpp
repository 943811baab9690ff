#pragma once
// Picture layers: the grey drawing (root tagged "Uncolor") is cloned into a
// colour layer (tagged "Color") and both layers' sprites get their
// materials, sorting layers and mask interaction.
#include <string>
#include <vector>

#include "coloring/ObjectScript.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/render/Material.hpp"
#include "engine/runtime/Routine.hpp"
#include "engine/scene/Behaviour.hpp"

// On a layer root: clones the grey layer on the first frame, sets up the
// sprites of its own layer, and switches the layer's animators off 0.1 s later.
class AnimatorFinder : public eng::Behaviour {
  CG_OBJECT(AnimatorFinder)
 public:
  inline static int step = 0;
  std::vector<eng::Ref<eng::AnimatorController>> allAnimators;
  std::string folderPath;

 private:
  eng::Vector2 lastpos;

 public:
  eng::Vector2 gridSize{1, 1};
  eng::Vector2 gridOffset{0, 0};
  std::vector<eng::Ref<eng::SceneObject>> newObjs;
  eng::Ref<eng::Material> newMat;   // grey and "Color2" sprites
  eng::Ref<eng::Material> newMat1;  // colour sprites
  eng::Ref<ObjectScript> objScript;

  // Switches on the animators of this object and its active descendants.
  void AnimateAll();
  void OnFirstFrame() override;

  eng::SceneObject* secondLayer() const { return secondLayerObj.get(); }

 private:
  eng::Routine SetUpLayer();
  eng::Ref<eng::SceneObject> secondLayerObj;
  eng::Ref<eng::SceneObject> thirdLayerObj, one, two, three;
};

// Anywhere: clones the grey layer at creation and switches off the clone's
// "Effect" objects.
class Creator : public eng::Behaviour {
  CG_OBJECT(Creator)
 public:
  eng::Ref<eng::SceneObject> mainLayer;
  void OnCreate() override;
};

// Anywhere: clones the object of the first AnimatorFinder at creation.
class SecondLayerSetter : public eng::Behaviour {
  CG_OBJECT(SecondLayerSetter)
 public:
  eng::Ref<eng::SceneObject> secondLayerObjParent;
  void OnCreate() override;
};

// On a layer root: gives the layer's sprites one of two materials and their
// mask interaction, and hides particle systems not tagged "Effect".
class ColorChanger : public eng::Behaviour {
  CG_OBJECT(ColorChanger)
 public:
  eng::Ref<eng::Material> matGrey;
  eng::Ref<eng::Material> matColor;
  void OnFirstFrame() override;
};
