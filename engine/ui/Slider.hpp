#pragma once
// A UI slider: a value between minValue and maxValue shown by stretching
// fillRect's anchors (and moving handleRect) along its direction. When
// fillRect carries a Filled image the fill spans the whole track and its fill
// amount shows the value instead (its origin names the start: set it to match
// the direction), so a rounded sprite keeps its rounded end at any value. A press on
// it sets the value from where it lands; while that press is held the value
// follows the pointer, also outside the slider.
#include "engine/reflect/EnumNames.hpp"
#include "engine/math/Vector.hpp"
#include "engine/runtime/Event.hpp"
#include "engine/ui/Button.hpp"

namespace eng {

class RectTransform;

class Slider : public Selectable {
  CG_OBJECT(Slider)
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamps (and rounds for wholeNumbers), updates the visuals, raises onValueChanged on a change.
  void setValue(float v);
  // The same without raising onValueChanged.
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);

  void OnEnabled() override;
  void OnDisabled() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnFrame() override;
  void UpdateVisuals();

 private:
  float clampValue(float v) const;
  void setFromScreen(Vector2 screen);
  float value_ = 0;
  bool dragging_ = false;
};

}  // namespace eng

// Scene files may name the values.
CG_ENUM_NAMES(eng::Slider::Direction, {"LeftToRight", eng::Slider::Direction::LeftToRight}, {"RightToLeft", eng::Slider::Direction::RightToLeft}, {"BottomToTop", eng::Slider::Direction::BottomToTop}, {"TopToBottom", eng::Slider::Direction::TopToBottom});
