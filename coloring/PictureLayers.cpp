/*
 * Builds grey and colour versions of a picture by cloning a layer root and dressing each copy's
 * sprites according to the root's tag. AnimatorFinder, Creator and SecondLayerSetter each tag
 * their clone as colour straight away, because AnimatorFinder and ColorChanger choose their setup
 * from that tag on their first frame. Those two then set materials and mask interaction, each by
 * its own rules.
 */
#include "coloring/PictureLayers.hpp"

#include "coloring/ColoringVocabulary.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/scene/SceneObject.hpp"

using eng::Ref;
using eng::SceneObject;
using eng::SpriteMaskInteraction;
using eng::SpriteRenderer;

CG_DEFINE_TYPE(AnimatorFinder, eng::Behaviour, "AnimatorFinder") {
  b.field("allAnimators", &AnimatorFinder::allAnimators);
  b.field("folderPath", &AnimatorFinder::folderPath);
  b.field("gridSize", &AnimatorFinder::gridSize);
  b.field("gridOffset", &AnimatorFinder::gridOffset);
  b.field("newObjs", &AnimatorFinder::newObjs);
  b.field("newMat", &AnimatorFinder::newMat);
  b.field("newMat1", &AnimatorFinder::newMat1);
  b.field("objScript", &AnimatorFinder::objScript);
}

CG_DEFINE_TYPE(Creator, eng::Behaviour, "Creator") { b.field("mainLayer", &Creator::mainLayer); }

CG_DEFINE_TYPE(SecondLayerSetter, eng::Behaviour, "SecondLayerSetter") {
  b.field("secondLayerObjParent", &SecondLayerSetter::secondLayerObjParent);
}

CG_DEFINE_TYPE(ColorChanger, eng::Behaviour, "ColorChanger") {
  b.field("matGrey", &ColorChanger::matGrey);
  b.field("matColor", &ColorChanger::matColor);
}

// ---------------------------------------------------------------- AnimatorFinder
void AnimatorFinder::OnFirstFrame() {
  // step is static and outlives a scene reload, so it is reset here.
  step = 0;
  if (CompareTag(coloring::kTagGrey)) {
    // The clone's own AnimatorFinder reads the tag set here on its first frame.
    SceneObject* clone = eng::Engine::Current().Clone(gameObject());
    secondLayerObj = clone;
    // A clone still tagged grey would clone itself again on its first frame.
    clone->setTag(coloring::kTagColor);
  }
  // Comes after the cloning, so the clone copies sprites that lack the ObjectScript added by
  // SetUpLayer, and its own run adds just one.
  StartRoutine(SetUpLayer());
}

eng::Routine AnimatorFinder::SetUpLayer() {
  const std::string layerTag = gameObject().tag();
  for (SpriteRenderer* sr : GetComponentsInChildren<SpriteRenderer>()) {
    if (layerTag == coloring::kTagColor) {
      sr->gameObject().AddComponent<ObjectScript>();
      sr->setMaterial(newMat1.get());
      sr->sortingLayerName = coloring::kLayerColor;
      sr->sortingOrder = 1;
      sr->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    } else if (layerTag == coloring::kTagColor2) {
      sr->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
      sr->setMaterial(newMat.get());
      sr->sortingLayerName = coloring::kLayerColor;
      sr->sortingOrder = -1;
    } else {
      // Takes every other tag, not just the grey one, and leaves sorting order and mask
      // interaction as they were.
      sr->setMaterial(newMat.get());
      sr->gameObject().AddComponent<ObjectScript>();
      sr->sortingLayerName = coloring::kLayerGrey;
    }
  }
  co_await eng::WaitSeconds{0.1f};
  for (eng::Animator* a : GetComponentsInChildren<eng::Animator>()) a->setEnabled(false);
}

// Undoes the switch-off in SetUpLayer; if called before that routine's 0.1 s wait is over, the
// animators are switched off again when it ends.
void AnimatorFinder::AnimateAll() {
  for (eng::Animator* a : GetComponentsInChildren<eng::Animator>()) a->setEnabled(true);
}

// ---------------------------------------------------------------- Creator
void Creator::OnCreate() {
  eng::Engine& e = eng::Engine::Current();
  // Replaces any mainLayer set beforehand with the object found by tag.
  mainLayer = e.FindWithTag(coloring::kTagGrey);
  SceneObject* clone = e.Clone(*mainLayer);
  clone->setTag(coloring::kTagColor);
  // The search can also return the grey layer's effects, so comparing roots limits the switch-off
  // to the clone, which must itself be a root to match.
  for (SceneObject* fx : e.FindAllWithTag(coloring::kTagEffect))
    if (&fx->transform().root() == &clone->transform()) fx->SetActive(false);
}

// ---------------------------------------------------------------- SecondLayerSetter
void SecondLayerSetter::OnCreate() {
  eng::Engine& e = eng::Engine::Current();
  Ref<AnimatorFinder> first = e.FindObjectOfType<AnimatorFinder>();
  SceneObject* clone = e.Clone(first->gameObject());
  secondLayerObjParent = clone;
  // Makes the AnimatorFinder copied with the clone set up a colour layer instead of cloning once
  // more.
  clone->setTag(coloring::kTagColor);
}

// ---------------------------------------------------------------- ColorChanger
void ColorChanger::OnFirstFrame() {
  const bool grey = CompareTag(coloring::kTagGrey);
  for (SpriteRenderer* sr : GetComponentsInChildren<SpriteRenderer>()) {
    // Anything not tagged grey counts as colour; the opposite mask settings swap grey for colour
    // where a mask lies.
    sr->setMaterial(grey ? matGrey.get() : matColor.get());
    sr->maskInteraction = grey ? SpriteMaskInteraction::VisibleOutsideMask : SpriteMaskInteraction::VisibleInsideMask;
  }
  for (eng::ParticleSystem* ps : GetComponentsInChildren<eng::ParticleSystem>()) {
    SceneObject& o = ps->gameObject();
    if (o.CompareTag(coloring::kTagEffect)) continue;
    o.SetActive(false);
    // If switched on again, the object would still be far away from the picture.
    o.transform().setPosition({100000, 0, 0});
  }
}
