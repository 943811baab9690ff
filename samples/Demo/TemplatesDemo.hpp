#pragma once
// Demo controllers of the widgets scene.
#include "engine/scene/Behaviour.hpp"
#include "widgets/ProgressBar.hpp"
#include "widgets/UIButton.hpp"

// Every frame the bar and the circle fill by 0.001. The bar wraps to 0 at the
// end; the circle stays full (a completed circle ignores later values, so its
// reset to 0 does not show). The left and right arrow keys step the dots back
// and forth.
class TemplatesDemo : public eng::Behaviour {
  CG_OBJECT(TemplatesDemo)
 public:
  eng::Ref<ProgressBar> progressBar;
  eng::Ref<ProgressCircle> progressCircle;
  eng::Ref<ProgressDots> progressDots;

  void OnFrame() override;
};

// A placeholder for control demos: it does nothing yet.
class ControlsDemo : public eng::Behaviour {
  CG_OBJECT(ControlsDemo)
 public:
  void OnFirstFrame() override {}
  void OnFrame() override {}
};

// Drives a reversed bar: it empties by 0.001 a frame and starts full again
// once it has reached 0.
class CountdownDemo : public eng::Behaviour {
  CG_OBJECT(CountdownDemo)
 public:
  eng::Ref<ProgressBar> progressBar;

  void OnFrame() override;
};

// Two on-screen buttons that step a dots row, as the arrow keys do.
class DotsStepButtons : public eng::Behaviour {
  CG_OBJECT(DotsStepButtons)
 public:
  eng::Ref<UIButton> previousButton;
  eng::Ref<UIButton> nextButton;
  eng::Ref<ProgressDots> progressDots;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Clicked(UIButton* button);
};
