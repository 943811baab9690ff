/*
 * Turns keys, button clicks and slider moves into field changes on two formations, which the army
 * reads afresh on its own step. OnButton queues clicks and OnFrame drains them, switching
 * formation before it resizes. Changes end in Changed, which clears arrived_, logs the layout and
 * refreshes the text; OnFrame then polls the units' distances until it can report arrival once.
 * army, box and radial must be set before the first frame.
 */
#include "samples/Formations/FormationsDemo.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/input/Input.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

CG_DEFINE_TYPE(FormationsDemo, eng::Behaviour, "FormationsDemo") {
  b.field("army", &FormationsDemo::army);
  b.field("guides", &FormationsDemo::guides);
  b.field("box", &FormationsDemo::box);
  b.field("radial", &FormationsDemo::radial);
  b.field("noiseSlider", &FormationsDemo::noiseSlider);
  b.field("helpText", &FormationsDemo::helpText);
  b.field("maxWidth", &FormationsDemo::maxWidth);
  b.field("maxRings", &FormationsDemo::maxRings);
  b.field("maxAmount", &FormationsDemo::maxAmount);
  b.field("boxButton", &FormationsDemo::boxButton);
  b.field("radialButton", &FormationsDemo::radialButton);
  b.field("hollowButton", &FormationsDemo::hollowButton);
  b.field("leftButton", &FormationsDemo::leftButton);
  b.field("rightButton", &FormationsDemo::rightButton);
  b.field("downButton", &FormationsDemo::downButton);
  b.field("upButton", &FormationsDemo::upButton);
  b.order(10);  // after the army's step, so the arrival test sees this frame's moves
}

namespace {
// Largest distance from its point at which a unit still counts as in place.
constexpr float kArrived = 0.05f;
}

// usingBox_ and the army's formation are set before Changed, because Describe picks the fields to
// print by the first and counts the points of the second.
void FormationsDemo::Use(FormationBase* f) {
  usingBox_ = f == box.get();
  army->setFormation(f);
  if (guides) guides->setFormation(f);
  Changed();
}

std::string FormationsDemo::Describe() {
  char line[160];
  if (usingBox_)
    std::snprintf(line, sizeof line, "box %d x %d%s", box->_unitWidth, box->_unitDepth, box->_hollow ? " hollow" : "");
  else
    std::snprintf(line, sizeof line, "radial %d units on %d rings", radial->_amount, radial->_rings);
  size_t n = 0;
  // Walks the whole formation just to count, since the yield can differ from the fields: 10 units
  // on 3 rings give 10 / 3 = 3 per ring, so 9 points, and a hollow 5 x 5 box gives 16.
  for (const eng::Vector3& p : army->Formation()->EvaluatePoints()) n += (void(p), 1);
  char noise[48];
  std::snprintf(noise, sizeof noise, ", noise %.2f", static_cast<double>(usingBox_ ? box->_noise : radial->_noise));
  return std::string(line) + " (" + std::to_string(n) + " points" + noise + ")";
}

void FormationsDemo::OnFirstFrame() {
  if (noiseSlider) {
    // The slider's value replaces the noise set on both formations, and noise_ remembers it so
    // OnFrame reacts only to later moves.
    noise_ = noiseSlider->value();
    box->_noise = radial->_noise = noise_;
  }
  Use(usingBox_ ? static_cast<FormationBase*>(box.get()) : radial.get());
}

void FormationsDemo::Changed() {
  arrived_ = false;
  std::string d = Describe();
  eng::Log::Info("Formations: " + d);
  if (helpText)
    helpText->text = "1 box   2 radial   arrows: size   H: hollow\n" + d.substr(0, d.find(" (")) + "\n";
}

void FormationsDemo::OnEnabled() {
  for (const eng::Ref<UIButton>* b :
       {&boxButton, &radialButton, &hollowButton, &leftButton, &rightButton, &downButton, &upButton})
    if (*b) {
      (*b)->OnMouseClick.Add(this, &FormationsDemo::OnButton);
      // Keeps the buttons actually hooked, so OnDisabled unhooks those even if the public fields
      // have been reassigned since.
      subscribed_.push_back(*b);
    }
}

void FormationsDemo::OnDisabled() {
  for (auto& b : subscribed_)
    if (b) b->OnMouseClick.Remove(this, &FormationsDemo::OnButton);
  subscribed_.clear();
  // Drops clicks not yet read, so they do not act after the behaviour is enabled again.
  clicked_.clear();
}

bool FormationsDemo::Pressed(const char* key, const eng::Ref<UIButton>& button) const {
  if (eng::Input::GetKeyDown(key)) return true;
  return button && std::find(clicked_.begin(), clicked_.end(), button.get()) != clicked_.end();
}

void FormationsDemo::OnFrame() {
  bool changed = false;
  // Clicks arrive in the input phase, before this step: read them once, then forget them.
  const bool one = Pressed("1", boxButton), two = Pressed("2", radialButton), hollow = Pressed("h", hollowButton);
  // Opposite directions in the same frame cancel to 0.
  const int dx = (Pressed("right", rightButton) ? 1 : 0) - (Pressed("left", leftButton) ? 1 : 0);
  const int dz = (Pressed("up", upButton) ? 1 : 0) - (Pressed("down", downButton) ? 1 : 0);
  clicked_.clear();
  if (one && !usingBox_) Use(box.get());
  if (two && usingBox_) Use(radial.get());
  if (usingBox_) {
    // maxWidth bounds the depth as well as the width. The clamp runs without input too, so a size
    // outside the range is pulled in on the first frame and counts as a change.
    int w = std::clamp(box->_unitWidth + dx, 1, maxWidth), d = std::clamp(box->_unitDepth + dz, 1, maxWidth);
    changed = w != box->_unitWidth || d != box->_unitDepth;
    box->_unitWidth = w, box->_unitDepth = d;
    if (hollow) box->_hollow = !box->_hollow, changed = true;
  } else {
    // Units go in steps of 4 but stop at the limits: with maxAmount 72, 70 becomes 72, and 6 goes
    // down to 4.
    int a = std::clamp(radial->_amount + 4 * dx, 4, maxAmount), r = std::clamp(radial->_rings + dz, 1, maxRings);
    changed = a != radial->_amount || r != radial->_rings;
    radial->_amount = a, radial->_rings = r;
  }
  if (noiseSlider && noiseSlider->value() != noise_) {
    noise_ = noiseSlider->value();
    box->_noise = radial->_noise = noise_;
    changed = true;
  }
  if (changed) Changed();
  // The army takes up a change on its next step: test arrival from then on.
  if (changed || one || two) return;
  // The sizes must match before the loop below indexes both lists with the same i.
  if (arrived_ || army->_spawnedUnits.size() != army->_points.size()) return;
  const eng::Vector3 own = army->transform().position();
  for (size_t i = 0; i < army->_points.size(); ++i) {
    eng::SceneObject* u = army->_spawnedUnits[i].get();
    // An empty entry, such as a destroyed unit, is passed over and does not hold up the arrival.
    if (u && eng::Vector3::Distance(u->transform().position(), own + army->_points[i]) > kArrived) return;
  }
  arrived_ = true;
  eng::Log::Info("Formations: " + std::to_string(army->_points.size()) + " units in place");
}
