#pragma once
// An on-screen joystick: the own UI rectangle is the base, `handle` the knob.
// A press on the base grabs it; while the pointer that pressed (the primary
// one or another finger) stays down the knob follows it (held inside the
// base's radius) and `Direction()` gives the deflection, each component in
// [-1, 1]. Release springs the knob back to the centre and the direction to
// zero. Other pointers neither move nor release it.
//
// `deadZone`: a deflection whose length is at or below it reads as zero. It
// defaults to 0 so that callers can apply their own threshold.
#include "engine/math/Vector.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/ui/RectTransform.hpp"

class Joystick : public eng::Behaviour {
  CG_OBJECT(Joystick)
 public:
  eng::Ref<eng::RectTransform> handle;
  // How far the knob travels, as a fraction of the base's radius.
  float handleRange = 1;
  float deadZone = 0;

  eng::Vector2 Direction() const { return direction_; }
  float Horizontal() const { return direction_.x; }
  float Vertical() const { return direction_.y; }
  bool dragging() const { return dragging_; }

  void OnPointerDown(eng::PointerEventData& eventData) override;
  void OnPointerUp(eng::PointerEventData& eventData) override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  void Follow(eng::Vector2 screen);
  void Release();

  bool dragging_ = false;
  int pointerId_ = -1;  // the event system's id of the pointer that grabbed the stick
  eng::Vector2 direction_;
};
