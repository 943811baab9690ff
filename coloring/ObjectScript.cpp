/*
 * Turns mask contacts into material fades. A contact that passes Reacts starts a tween whose
 * getter gives a fixed start value, not the material's present one, and whose setter,
 * ChangeFadeAmount, writes each step to the sprite's material. Fading in takes 2 s and fading out
 * 1 s.
 */
#include "coloring/ObjectScript.hpp"

#include "coloring/ColoringVocabulary.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/tween/Tween.hpp"

CG_DEFINE_TYPE(ObjectScript, eng::Behaviour, "ObjectScript") {}

namespace {
float FromZero(ObjectScript&) { return 0.0f; }
float FromOne(ObjectScript&) { return 1.0f; }
}  // namespace

void ObjectScript::OnFirstFrame() {
  gameObject().AddComponent<eng::CircleCollider2D>();
  // The first circle collider (a designer's one, if there was one) is the trigger.
  eng::Ref<eng::CircleCollider2D> first = GetComponent<eng::CircleCollider2D>();
  first->isTrigger = true;
}

bool ObjectScript::Reacts(eng::Collider2D& other) const {
  if (!other.CompareTag(coloring::kTagTrigger)) return false;
  // The root's tag is read at each contact, so retagging a layer affects its sprites from the next
  // contact on.
  return !transform().root().gameObject().CompareTag(coloring::kTagColor);
}

void ObjectScript::OnContactBegin(eng::Collider2D& other) {
  if (!Reacts(other)) return;
  eng::Tween::To<&FromZero, &ObjectScript::ChangeFadeAmount>(*this, 1.0f, 2.0f, {.ease = eng::Ease::InOutSine});
}

void ObjectScript::OnContactEnd(eng::Collider2D& other) {
  if (!Reacts(other)) return;
  eng::Tween::To<&FromOne, &ObjectScript::ChangeFadeAmount>(*this, 0.0f, 1.0f, {.ease = eng::Ease::InOutSine});
}

void ObjectScript::ChangeFadeAmount(float value) {
  if (!renderer_) renderer_ = GetComponent<eng::SpriteRenderer>();
  renderer_->material()->SetFloat(coloring::kFadeAmount, value);
}
