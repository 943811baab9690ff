#pragma once
// The formations scene's driver: keys switch the army between its box and
// radial formation and resize them, a slider sets the noise of both, and a
// text shows the keys and the current layout.
//   1 / 2            box / radial formation
//   left / right     box width - / +   (radial: units - / + 4)
//   down / up        box depth - / +   (radial: rings - / +)
//   h                hollow box on / off
// The optional on-screen buttons do what their keys do, on a click (so a
// phone plays it too): boxButton 1, radialButton 2, hollowButton h,
// left/right/down/upButton the arrows.
// Each change is logged ("Formations: ..."), and so is the moment every unit
// has reached its place ("Formations: N units in place").
#include <string>
#include <vector>

#include "engine/scene/Behaviour.hpp"
#include "samples/Formations/ExampleArmy.hpp"
#include "samples/Formations/FormationBase.hpp"
#include "samples/Formations/FormationRenderer.hpp"
#include "widgets/UIButton.hpp"

namespace eng {
class Slider;
class Text;
}  // namespace eng

class FormationsDemo : public eng::Behaviour {
  CG_OBJECT(FormationsDemo)
 public:
  eng::Ref<ExampleArmy> army;
  eng::Ref<FormationRenderer> guides;  // optional: previews the chosen formation
  eng::Ref<BoxFormation> box;
  eng::Ref<RadialFormation> radial;
  eng::Ref<eng::Slider> noiseSlider;  // optional
  eng::Ref<eng::Text> helpText;       // optional
  int maxWidth = 12;
  int maxRings = 6;
  int maxAmount = 72;
  eng::Ref<UIButton> boxButton, radialButton, hollowButton;
  eng::Ref<UIButton> leftButton, rightButton, downButton, upButton;

  void Use(FormationBase* f);
  bool usingBox() const { return usingBox_; }
  // A line naming the layout, as the help text and the log show it.
  std::string Describe();

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Changed();
  void OnButton(UIButton* b) { clicked_.push_back(b); }
  // The key went down this frame, or the button was clicked since the last one.
  bool Pressed(const char* key, const eng::Ref<UIButton>& button) const;
  std::vector<UIButton*> clicked_;
  std::vector<eng::Ref<UIButton>> subscribed_;
  bool usingBox_ = true;
  bool arrived_ = false;
  float noise_ = -1;
};
