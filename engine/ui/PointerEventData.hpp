#pragma once
// What a UI pointer handler (Behaviour::OnPointerDown/Up/Click) receives.
#include "engine/math/Vector.hpp"
#include "engine/scene/Object.hpp"

namespace eng {

class SceneObject;

struct PointerEventData {
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  int pointerId = -1;        // -1 the mouse / primary touch
  InputButton button = InputButton::Left;
  Vector2 position;          // screen pixels from the bottom-left corner
  Vector2 pressPosition;     // where the press began
  Vector2 delta;             // movement since the last frame
  int clickCount = 0;
  float clickTime = 0;
  Ref<SceneObject> pointerPress;        // object that received the down
  Ref<SceneObject> pointerCurrentRaycast;  // topmost hit graphic's object
  bool eligibleForClick = false;
  bool used = false;
  void Use() { used = true; }
};

}  // namespace eng
