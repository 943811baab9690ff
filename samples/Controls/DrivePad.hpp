#pragma once
// The on-screen controls of a car: `stick` (a Joystick) steers with its
// sideways deflection, `throttleButton`, `reverseButton` and `brakeButton` are
// held while any finger (or the mouse) is on them, so two fingers drive at
// once: one on the stick, one on a pedal. The car's driver adds `steer()` and
// `throttle()` to its key axes and ORs `brake()` with its brake key.
#include "engine/scene/Behaviour.hpp"
#include "engine/ui/RectTransform.hpp"
#include "widgets/Joystick.hpp"
#include "widgets/UIButton.hpp"

class DrivePad : public eng::Behaviour {
  CG_OBJECT(DrivePad)
 public:
  eng::Ref<Joystick> stick;
  eng::Ref<UIButton> throttleButton;
  eng::Ref<UIButton> reverseButton;
  eng::Ref<UIButton> brakeButton;

  // Read from this frame's fingers: the pedals need no hook of their own.
  float steer() const;
  float throttle() const;  // 1 throttle, -1 reverse, 0 both or neither
  bool brake() const;

  // Key axis plus touch, held to [-1, 1]: how both drivers mix them.
  static float Mix(float keys, float touch);
};
