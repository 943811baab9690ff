/*
 * The bars advance by a fixed amount per frame, not by elapsed time, so their speed follows the
 * frame rate. The dots can be stepped by two routes: keys polled in the frame step, or click
 * events that are subscribed only while the behaviour is enabled. The progress widgets must be
 * assigned before the first frame or click, while either button may be left empty.
 */
#include "samples/Demo/TemplatesDemo.hpp"

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(TemplatesDemo, eng::Behaviour, "TemplatesDemo") {
  b.field("progressBar", &TemplatesDemo::progressBar);
  b.field("progressCircle", &TemplatesDemo::progressCircle);
  b.field("progressDots", &TemplatesDemo::progressDots);
}

CG_DEFINE_TYPE(ControlsDemo, eng::Behaviour, "ControlsDemo") {}

CG_DEFINE_TYPE(CountdownDemo, eng::Behaviour, "CountdownDemo") { b.field("progressBar", &CountdownDemo::progressBar); }

CG_DEFINE_TYPE(DotsStepButtons, eng::Behaviour, "DotsStepButtons") {
  b.field("previousButton", &DotsStepButtons::previousButton);
  b.field("nextButton", &DotsStepButtons::nextButton);
  b.field("progressDots", &DotsStepButtons::progressDots);
}

void TemplatesDemo::OnFrame() {
  progressBar->setFillValue(progressBar->fillValue() + 0.001f);
  progressCircle->setFillValue(progressCircle->fillValue() + 0.001f);
  // Tested with >= because repeated float additions need not land exactly on 1; any overshoot is
  // dropped, not carried into the next round.
  if (progressBar->fillValue() >= 1) progressBar->setFillValue(0);
  if (progressCircle->fillValue() >= 1) progressCircle->setFillValue(0);
  if (eng::Input::GetKeyDown("left")) progressDots->PreviousStep();
  if (eng::Input::GetKeyDown("right")) progressDots->NextStep();
}

void CountdownDemo::OnFrame() {
  progressBar->setFillValue(progressBar->fillValue() - 0.001f);
  if (progressBar->fillValue() <= 0) progressBar->setFillValue(1);
}

void DotsStepButtons::OnEnabled() {
  // Both buttons share one handler, which tells them apart by the pointer it receives.
  if (previousButton) previousButton->OnMouseClick.Add(this, &DotsStepButtons::Clicked);
  if (nextButton) nextButton->OnMouseClick.Add(this, &DotsStepButtons::Clicked);
}

void DotsStepButtons::OnDisabled() {
  if (previousButton) previousButton->OnMouseClick.Remove(this, &DotsStepButtons::Clicked);
  if (nextButton) nextButton->OnMouseClick.Remove(this, &DotsStepButtons::Clicked);
}

// A button matching neither reference is ignored. The comparison uses the current fields, so the
// references should not change while subscribed.
void DotsStepButtons::Clicked(UIButton* button) {
  if (button == previousButton.get())
    progressDots->PreviousStep();
  else if (button == nextButton.get())
    progressDots->NextStep();
}
