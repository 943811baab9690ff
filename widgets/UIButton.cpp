/*
 * Forwards pointer callbacks to the button's events while interactable is set, and optionally
 * scales the element as feedback. OnCreate stores the local scale that the later scale changes
 * start from, so it has to run before OnEnabled and the pointer callbacks.
 */
#include "widgets/UIButton.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/scene/Transform.hpp"

CG_DEFINE_TYPE(UIButton, eng::Behaviour, "UIButton") {
  b.field("interactable", &UIButton::interactable);
  b.field("useButtonEffects", &UIButton::useButtonEffects);
  b.field("scaleFx", &UIButton::scaleFx);
  b.field("scaleRatio", &UIButton::scaleRatio);
}

void UIButton::OnCreate() {
  if (scaleFx) InitScaleFx();
}

void UIButton::OnEnabled() {
  if (scaleFx) ResetScale();
}

void UIButton::OnPointerDown(eng::PointerEventData&) {
  if (!interactable) return;
  OnMouseDown.Invoke(this);
  if (scaleFx) ScaleOnDown();
}

void UIButton::OnPointerUp(eng::PointerEventData&) {
  if (!interactable) return;
  OnMouseUp.Invoke(this);
  if (scaleFx) ScaleOnUp();
}

void UIButton::OnPointerClick(eng::PointerEventData&) {
  if (!interactable) return;
  OnMouseClick.Invoke(this);
  if (scaleFx) ScaleOnClick();
}

void UIButton::InitScaleFx() { m_v3InitScaleButton = transform().localScale(); }
void UIButton::ResetScale() { transform().setLocalScale(m_v3InitScaleButton); }
// Multiplies the remembered scale, not the current one, so down followed by click does not
// compound: from 1 with a ratio of 0.9, both give 0.9.
void UIButton::ScaleOnDown() { transform().setLocalScale(m_v3InitScaleButton * scaleRatio); }
void UIButton::ScaleOnUp() { transform().setLocalScale(m_v3InitScaleButton); }
void UIButton::ScaleOnClick() { transform().setLocalScale(m_v3InitScaleButton * scaleRatio); }
