#pragma once
// A UI element that turns the UI event system's pointer down, up and click
// into three events passing the button, with an optional press-scale feedback.
//
//   button->OnMouseClick.Add(&Menu::OnAnyButton);   // void Menu::OnAnyButton(UIButton*)
//
// Feedback (when scaleFx is on): the local scale remembered at creation is
// multiplied by scaleRatio on down and on click and restored on up and on
// enable. A completed tap (down, up, click) therefore ends pressed. Each event
// is raised before the scale changes.
#include "engine/math/Vector.hpp"
#include "engine/runtime/Event.hpp"
#include "engine/scene/Behaviour.hpp"

class UIButton : public eng::Behaviour {
  CG_OBJECT(UIButton)
 public:
  UIButton() { interactable = true; }

  eng::Event<UIButton*> OnMouseClick;
  eng::Event<UIButton*> OnMouseDown;
  eng::Event<UIButton*> OnMouseUp;
  bool interactable = true;
  bool useButtonEffects = false;  // shown to the designer; nothing reads it
  bool scaleFx = false;
  float scaleRatio = 0;

  // Derived buttons may add to or replace the click.
  void OnPointerClick(eng::PointerEventData& eventData) override;
  void OnPointerDown(eng::PointerEventData& eventData) final;
  void OnPointerUp(eng::PointerEventData& eventData) final;

  void OnCreate() override;
  void OnEnabled() override;

 private:
  void InitScaleFx();
  void ResetScale();
  void ScaleOnDown();
  void ScaleOnUp();
  void ScaleOnClick();

  eng::Vector3 m_v3InitScaleButton{0, 0, 0};
};
