/*
 * Holds the animator's stored setup and its bool parameters. Names are resolved to an index in the
 * declared list, and current values sit in a parallel array that is filled on first use. Playback
 * reads these values through GetBool to choose transitions, so a SetBool takes effect at the next
 * Step.
 */
#include "engine/anim/Animator.hpp"

#include "engine/anim/AnimatorSystem.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

CG_DEFINE_TYPE(AnimatorParameter, void, "AnimatorParameter") {
  b.field("name", &AnimatorParameter::name);
  b.field("defaultBool", &AnimatorParameter::defaultBool);
}

CG_DEFINE_TYPE(AnimatorController, Asset, "AnimatorController") {
  b.field("parameters", &AnimatorController::parameters);
}

CG_DEFINE_TYPE(AnimatorState, void, "AnimatorState") {
  b.field("name", &AnimatorState::name);
  b.field("clip", &AnimatorState::clip);
  b.field("motion", &AnimatorState::motion);
  b.field("speed", &AnimatorState::speed);
}

CG_DEFINE_TYPE(AnimatorTransition, void, "AnimatorTransition") {
  b.field("from", &AnimatorTransition::from);
  b.field("to", &AnimatorTransition::to);
  b.field("parameter", &AnimatorTransition::parameter);
  b.field("value", &AnimatorTransition::value);
}

CG_DEFINE_TYPE(Animator, Behaviour, "Animator") {
  b.field("controller", &Animator::controller);
  b.field("parameters", &Animator::parameters);
  b.field("states", &Animator::states);
  b.field("transitions", &Animator::transitions);
}

// The clip asset wins even when it has no tracks. Null means there is nothing to play, and callers
// must check for it.
const AnimationClipData* AnimatorState::data() const {
  if (const AnimationClip* c = clip.get()) return &c->data;
  return motion.empty() ? nullptr : &motion;
}

// The two lists are never merged: a single parameter on the animator hides all of the
// controller's.
const std::vector<AnimatorParameter>& Animator::declared() const {
  if (parameters.empty() && controller) return controller->parameters;
  return parameters;
}

// With duplicate names the first one is used, for reading and writing alike.
int Animator::indexOf(std::string_view n) const {
  const auto& d = declared();
  for (size_t i = 0; i < d.size(); ++i)
    if (d[i].name == n) return static_cast<int>(i);
  return -1;
}

// Const because GetBool needs it too; values_ is mutable for this reason. It must run before
// values_ is indexed.
void Animator::ensureValues() const {
  const auto& d = declared();
  if (values_.size() == d.size()) return;
  // The declared list changed (or this is the first use): keep known values.
  size_t old = values_.size();
  values_.resize(d.size());
  // Values are kept by index, not by name. Growing from 2 to 3 parameters sets only index 2 to its
  // default.
  for (size_t i = old; i < d.size(); ++i) values_[i] = d[i].defaultBool;
}

bool Animator::HasParameter(std::string_view n) const { return indexOf(n) >= 0; }

void Animator::SetBool(std::string_view n, bool v) {
  int i = indexOf(n);
  if (i < 0) {
    Log::Warning("Parameter '" + std::string(n) + "' does not exist.");
    return;
  }
  ensureValues();
  values_[static_cast<size_t>(i)] = v;
}

bool Animator::GetBool(std::string_view n) const {
  int i = indexOf(n);
  if (i < 0) {
    Log::Warning("Parameter '" + std::string(n) + "' does not exist.");
    return false;
  }
  ensureValues();
  return values_[static_cast<size_t>(i)] != 0;
}

}  // namespace eng
