#pragma once
// The primary pointer's movement while pressed, as four drag vectors in
// screen pixels. Drag and DampedDrag decay by 0.9 per frame (not per second).
#include "core/Singleton.hpp"
#include "engine/math/Vector.hpp"

class InputManager : public Singleton<InputManager> {
  CG_OBJECT(InputManager)
 public:
  static constexpr float kDecayPerFrame = 0.9f;
  // RatioDrag is the frame movement relative to this share of the screen width.
  static constexpr float kRatioWidthShare = 0.8f;

  // Offset from the press point, times the sensitivity.
  eng::Vector3 Drag() const { return m_Drag * m_Sensitivity; }
  // Sum of frame movements (scaled by the sensitivity when added), times the sensitivity.
  eng::Vector3 DampedDrag() const { return m_DampedDrag * m_Sensitivity; }
  // Movement since the previous frame, times the sensitivity; zero from a release
  // until the pointer moves during the next press.
  eng::Vector3 DeltaDrag() const { return m_DeltaDrag * m_Sensitivity; }
  // DeltaDrag without sensitivity over 0.8 screen widths; zero without a screen.
  eng::Vector3 RatioDrag() const;
  bool IsInputDown() const;
  eng::Vector3 TouchPosition() const;

  void OnFrame() override;

 private:
  float m_Sensitivity = 1;  // designer-set
  eng::Vector3 m_Drag;
  eng::Vector3 m_DampedDrag;
  eng::Vector3 m_DeltaDrag;
  eng::Vector3 m_LastInputPosition;
  eng::Vector3 m_InputDownPosition;
};
