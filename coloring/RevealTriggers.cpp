/*
 * Runs tap-driven reveals. A tap on a ColoringScript resets its mask to nothing, starts a growth
 * tween and a fade tween of equal length, and then starts the camera script's hint routine. The
 * fade tween reaches the circle effect's material through ChangeFadeAmount, so circleEffect must
 * be set before a reveal. EffectScript needs no tween: its tap swaps two children at once.
 */
#include "coloring/RevealTriggers.hpp"

#include "coloring/CameraScript.hpp"
#include "coloring/ColoringVocabulary.hpp"
#include "coloring/PictureLayers.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/tween/Tween.hpp"

using eng::Ref;
using eng::SceneObject;

CG_DEFINE_TYPE(ColoringScript, eng::Behaviour, "ColoringScript") {
  b.field("scaleSize", &ColoringScript::scaleSize);
  b.field("duration", &ColoringScript::duration);
  b.field("map", &ColoringScript::map);
  b.field("index", &ColoringScript::index);
  b.field("hintUI", &ColoringScript::hintUI);
  b.field("Effect", &ColoringScript::Effect);
  b.field("circleEffect", &ColoringScript::circleEffect);
}

CG_DEFINE_TYPE(EffectScript, eng::Behaviour, "EffectScript") {}

namespace {
// Start value of the fade tween. As a constant, it makes a repeated reveal fade from 0 again and
// not from the value the material last had.
float FromZero(ColoringScript&) { return 0.0f; }
SceneObject& Child(const SceneObject& o, int i) { return o.transform().GetChild(i)->gameObject(); }
SceneObject& Child(const eng::Component& c, int i) { return Child(c.gameObject(), i); }
}  // namespace

void ColoringScript::OnFirstFrame() { circleEffect = &Child(*this, 1); }

void ColoringScript::DoTheColoring() {
  if (Effect) {
    Child(*Effect, 0).SetActive(false);
    Child(*Effect, 1).SetActive(true);
  }
  eng::Transform& mask = *transform().GetChild(0);
  // Zeroed before the mask is activated, so it can't show at its earlier size, and so the tween
  // below grows from 0 to scaleSize on a second tap too.
  mask.setLocalScale({0, 0, 0});
  mask.gameObject().SetActive(true);
  eng::Tween::Scale(mask, {scaleSize, scaleSize, scaleSize}, duration);
  circleEffect->SetActive(true);
  eng::Tween::To<&FromZero, &ColoringScript::ChangeFadeAmount>(*this, 1.0f, duration, {.ease = eng::Ease::InOutSine});
}

void ColoringScript::ChangeFadeAmount(float value) {
  Ref<eng::SpriteRenderer> sr = circleEffect->GetComponent<eng::SpriteRenderer>();
  sr->material()->SetFloat(coloring::kFadeAmount, value);
}

void ColoringScript::OnTapped() {
  DoTheColoring();
  Ref<CameraScript> cam = Singleton<CameraScript>::Instance();
  // The camera script supplies the routine's steps, but this behaviour is the one that starts it.
  StartRoutine(cam->ChangeHintUI());
}

eng::Routine ColoringScript::ShowUI() {
  co_await eng::WaitSeconds{1.5f};
  hintUI->SetActive(true);
  if (AnimatorFinder::step != 4) co_return;
  co_await eng::WaitSeconds{1.5f};
  Ref<CameraScript>(Singleton<CameraScript>::Instance())->CameraWin();
  eng::Tween::Scale(transform(), {44, 44, 44}, 3);
  co_await eng::WaitSeconds{1};
  for (AnimatorFinder* af : eng::Engine::Current().FindObjectsOfType<AnimatorFinder>()) af->AnimateAll();
}

void EffectScript::OnTapped() {
  Child(*this, 0).SetActive(false);
  Child(*this, 1).SetActive(true);
}
