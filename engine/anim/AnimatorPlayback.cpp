// Animator states, transitions and applying clip poses to targets.
#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorSystem.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/Time.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

const std::string& Animator::currentState() const {
  static const std::string none;
  return state_ >= 0 && static_cast<size_t>(state_) < states.size() ? states[static_cast<size_t>(state_)].name : none;
}

int Animator::find(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Step adds to stateTime_ without wrapping it, so a repeating clip goes past 1: 2.5 s into a 2 s
// clip gives 1.25. An exit time of 0.9 on that clip therefore holds from 1.8 s onward, not just
// near the end of each pass.
float Animator::normalizedTime() const {
  if (state_ < 0) return 0;
  const AnimatorState& s = states[static_cast<size_t>(state_)];
  const AnimationClipData* d = s.data();
  const float length = d ? d->length : s.motion.length;  // a state without a clip lasts its motion's length
  return length > 0 ? stateTime_ / length : 0;
}

// A fade keeps the pose being left as a layer of its own; without one (or
// from nothing bound yet) the switch is instant, as it always was.
void Animator::enter(int s, float fade) {
  // A state still waiting to be bound has no layer, so there is no pose to fade from. KeepOnly
  // moves the kept layer to index 0, hence prevLayer_ = 0. If a fade was already running, its
  // older layer is dropped here and the new fade starts from the state that was fading in.
  if (fade > 0 && state_ >= 0 && !needsBind_ && curLayer_ >= 0) {
    player_.KeepOnly(curLayer_);
    prev_ = state_, prevTime_ = stateTime_, prevLayer_ = 0;
    fadeTime_ = 0, fadeDuration_ = fade;
  } else {
    player_.KeepOnly(-1);
    prev_ = prevLayer_ = -1;
  }
  state_ = s;
  stateTime_ = 0;
  curLayer_ = -1;
  needsBind_ = true;
}

// Applies at once with no time added, so the state's first pose shows without waiting for a Step.
// An unknown name leaves the current state playing.
void Animator::Play(std::string_view name) {
  if (int i = find(name); i >= 0) {
    enter(i, 0);
    apply();
    return;
  }
  Log::Warning("Animator on '" + gameObject().name() + "' has no state '" + std::string(name) + "'");
}

// Every condition must pass, and an unknown parameter fails the test. `any` stays false when there
// is nothing to test, so a transition without parameter, conditions or exit time never fires.
bool Animator::holds(const AnimatorTransition& tr) const {
  bool any = false;
  auto test = [&](const std::string& name, AnimatorConditionMode mode, bool value, float threshold) {
    any = true;
    int i = indexOf(name);
    if (i < 0) return false;
    ensureValues();
    const float v = values_[static_cast<size_t>(i)];
    switch (mode) {
      case AnimatorConditionMode::Greater: return v > threshold;
      case AnimatorConditionMode::Less: return v < threshold;
      // A trigger ignores `value` and passes only while set. A parameter at 0 tested with value
      // false passes if it is a plain flag, but fails if it is a trigger.
      default: return declared()[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger ? v != 0
                                                                                              : (v != 0) == value;
    }
  };
  if (!tr.parameter.empty() && !test(tr.parameter, AnimatorConditionMode::If, tr.value, 0)) return false;
  for (const AnimatorCondition& c : tr.conditions)
    if (!test(c.parameter, c.mode, c.value, c.threshold)) return false;
  if (tr.hasExitTime) {
    any = true;
    if (normalizedTime() < tr.exitTime) return false;
  }
  return any;
}

void Animator::apply() {
  if (state_ < 0) return;
  const AnimatorState& st = states[static_cast<size_t>(state_)];
  const AnimationClipData* d = st.data();
  // A state without clip data leaves needsBind_ set, so this check repeats at each apply and binds
  // as soon as data is there.
  if (needsBind_ && d) {
    curLayer_ = player_.AddLayer(*d, transform(), "Animator on '" + gameObject().name() + "', state '" + st.name + "'");
    needsBind_ = false;
  }
  float times[2], weights[2];
  // The share of the state being entered: 0.1 s into a 0.4 s fade gives 0.25, leaving 0.75 to the
  // old one. Without a fade it is 1.
  const float f = prev_ >= 0 && fadeDuration_ > 0 ? std::min(1.0f, fadeTime_ / fadeDuration_) : 1;
  for (int l = 0; l < player_.layerCount() && l < 2; ++l) {
    const bool current = l == curLayer_;
    // A layer other than the current one exists only during a fade, so prev_ is a valid index
    // here.
    const AnimatorState& s = states[static_cast<size_t>(current ? state_ : prev_)];
    times[l] = WrapTime(*player_.clipOf(l), s.wrapMode, current ? stateTime_ : prevTime_);
    weights[l] = current ? f : 1 - f;
  }
  if (player_.layerCount()) player_.Apply(times, weights);
}

void Animator::Step(float dt) {
  if (states.empty()) return;
  if (state_ < 0) enter(0, 0);
  for (const AnimatorTransition& tr : transitions) {
    if (!tr.from.empty() && tr.from != currentState()) continue;
    // Skipping the state already playing keeps a transition with an empty `from` from restarting
    // its target at every step while its conditions hold.
    if (tr.to == currentState() || !holds(tr)) continue;
    int to = find(tr.to);
    if (to < 0) continue;
    // The triggers it read are spent.
    auto consume = [&](const std::string& name) {
      // Runs only once the target state is known to exist, so a transition that cannot be taken
      // leaves its triggers set. Other parameter types keep their values.
      if (int i = indexOf(name); i >= 0 && declared()[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
        values_[static_cast<size_t>(i)] = 0;
    };
    consume(tr.parameter);
    for (const AnimatorCondition& c : tr.conditions) consume(c.parameter);
    enter(to, tr.duration);
    break;
  }
  // After a transition this already advances the new state, so it is first posed at dt times its
  // speed, not at 0. The fade clock below ignores speed.
  stateTime_ += dt * states[static_cast<size_t>(state_)].speed;
  if (prev_ >= 0) {
    prevTime_ += dt * states[static_cast<size_t>(prev_)].speed;
    fadeTime_ += dt;
    if (fadeTime_ >= fadeDuration_) {
      // If the step is longer than the fade, the fade ends here before the new state was ever
      // bound. Everything is dropped, and apply below binds the state as layer 0.
      player_.KeepOnly(curLayer_);  // -1 (the new state has no clip) drops the old pose too
      curLayer_ = curLayer_ >= 0 ? 0 : -1;
      prev_ = prevLayer_ = -1;
    }
  }
  apply();
}

void Animator::OnEnabled() {
  if (auto* s = AnimatorSystem::Get(this)) s->Add(*this);
}

void Animator::OnDisabled() {
  // Find instead of Get, so that disabling a component does not create a system just to leave it.
  if (auto* s = AnimatorSystem::Find(this)) s->Remove(*this);
}

// ---------------------------------------------------------------- system
void AnimatorSystem::Add(Animator& a) {
  // A second entry would step the animator twice a frame and double its speed.
  if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimatorSystem::Remove(Animator& a) {
  auto it = std::find(animators_.begin(), animators_.end(), &a);
  if (it != animators_.end()) animators_.erase(it);
}

void AnimatorSystem::Add(Animation& a) {
  if (std::find(animations_.begin(), animations_.end(), &a) == animations_.end()) animations_.push_back(&a);
}

void AnimatorSystem::Remove(Animation& a) {
  auto it = std::find(animations_.begin(), animations_.end(), &a);
  if (it != animations_.end()) animations_.erase(it);
}

void AnimatorSystem::OnAnimate(Engine& e) {
  float dt = Time::deltaTime();
  // Steps run from a copy because one may enable, disable or destroy components and so change the
  // list. The Ref reads null for a destroyed one, and the enabled check is made again just before
  // each step.
  std::vector<Ref<Animation>> clips(animations_.begin(), animations_.end());
  for (auto& r : clips)
    if (Animation* a = r.get(); a && a->isActiveAndEnabled()) e.Guard(*a, "animation", [&] { a->Step(dt); });
  // Copied only after the clips have stepped, so animators they switched on or off this frame are
  // seen as they are now.
  std::vector<Ref<Animator>> list(animators_.begin(), animators_.end());
  for (auto& r : list)
    if (Animator* a = r.get(); a && a->isActiveAndEnabled()) e.Guard(*a, "animation", [&] { a->Step(dt); });
}

AnimatorSystem* AnimatorSystem::Find(const Component* c) { return Engine::FindSystemFor<AnimatorSystem>(c); }
AnimatorSystem* AnimatorSystem::Get(const Component* c) { return Engine::SystemFor<AnimatorSystem>(c); }

}  // namespace eng
