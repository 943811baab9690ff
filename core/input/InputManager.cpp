/*
 * Samples the primary pointer once per frame and keeps the results for the getters.
 */
#include "core/input/InputManager.hpp"

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Screen.hpp"

CG_DEFINE_TYPE(InputManager, eng::Behaviour, "InputManager") {
  ReflectSingleton(b);
  b.field("m_Sensitivity", &InputManager::m_Sensitivity);
}

using eng::Input;

eng::Vector3 InputManager::RatioDrag() const {
  const int width = eng::Screen::width();
  if (width <= 0) return {};
  // A move of 80 pixels on a 1000 pixel wide screen gives 80 / 1000 / 0.8 = 0.1.
  return m_DeltaDrag / static_cast<float>(width) / kRatioWidthShare;
}

bool InputManager::IsInputDown() const { return Input::GetMouseButton(0); }
eng::Vector3 InputManager::TouchPosition() const { return Input::mousePosition(); }

void InputManager::OnFrame() {
  const eng::Vector3 position = Input::mousePosition();
  // Both anchors start at the press point, so the first frame of a press yields no jump.
  if (Input::GetMouseButtonDown(0)) {
    m_InputDownPosition = position;
    m_LastInputPosition = position;
  }
  if (Input::GetMouseButton(0)) {
    m_Drag = position - m_InputDownPosition;
    m_DeltaDrag = position - m_LastInputPosition;
    m_DampedDrag += m_DeltaDrag * m_Sensitivity;
    m_LastInputPosition = position;
  }
  if (Input::GetMouseButtonUp(0)) m_DeltaDrag = {};
  // While pressed, m_Drag is rebuilt each frame, so a steady 100 reads 90; after release it fades
  // to 81, then 72.9.
  m_Drag *= kDecayPerFrame;
  m_DampedDrag *= kDecayPerFrame;
}
