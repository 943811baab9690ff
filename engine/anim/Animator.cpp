/*
 * Describes the stored fields of animators and keeps their parameter values. The setters and
 * getters go through typed(), which finds the name, checks its type and makes sure values_ has a
 * slot for it. Every value is a float stored at its parameter's index in the declared list, with
 * flags as 0 or 1, so the order of that list matters.
 */
#include "engine/anim/Animator.hpp"

#include "engine/anim/AnimatorSystem.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"

namespace eng {

// `type` decides which default counts: defaultFloat for a float, defaultBool for a bool, and
// neither for a trigger.
CG_DEFINE_TYPE(AnimatorParameter, void, "AnimatorParameter") {
  b.field("name", &AnimatorParameter::name);
  b.field("defaultBool", &AnimatorParameter::defaultBool);
  b.field("type", &AnimatorParameter::type);
  b.field("defaultFloat", &AnimatorParameter::defaultFloat);
}

CG_DEFINE_TYPE(AnimatorController, Asset, "AnimatorController") {
  b.field("parameters", &AnimatorController::parameters);
}

CG_DEFINE_TYPE(AnimatorState, void, "AnimatorState") {
  b.field("name", &AnimatorState::name);
  b.field("clip", &AnimatorState::clip);
  b.field("motion", &AnimatorState::motion);
  b.field("speed", &AnimatorState::speed);
  b.field("wrapMode", &AnimatorState::wrapMode);
}

CG_DEFINE_TYPE(AnimatorCondition, void, "AnimatorCondition") {
  b.field("parameter", &AnimatorCondition::parameter);
  b.field("mode", &AnimatorCondition::mode);
  b.field("value", &AnimatorCondition::value);
  b.field("threshold", &AnimatorCondition::threshold);
}

CG_DEFINE_TYPE(AnimatorTransition, void, "AnimatorTransition") {
  b.field("from", &AnimatorTransition::from);
  b.field("to", &AnimatorTransition::to);
  b.field("parameter", &AnimatorTransition::parameter);
  b.field("value", &AnimatorTransition::value);
  b.field("conditions", &AnimatorTransition::conditions);
  b.field("hasExitTime", &AnimatorTransition::hasExitTime);
  b.field("exitTime", &AnimatorTransition::exitTime);
  b.field("duration", &AnimatorTransition::duration);
}

// Lists the set-up only; the current state, its times and the parameter values are runtime data
// and not among the fields.
CG_DEFINE_TYPE(Animator, Behaviour, "Animator") {
  b.field("controller", &Animator::controller);
  b.field("parameters", &Animator::parameters);
  b.field("states", &Animator::states);
  b.field("transitions", &Animator::transitions);
}

// The pointer leads into the clip asset or into this state itself, so it must not be kept across
// changes to the list of states. An inline motion without tracks counts as none, even if its
// length is set.
const AnimationClipData* AnimatorState::data() const {
  if (const AnimationClip* c = clip.get()) return &c->data;
  return motion.empty() ? nullptr : &motion;
}

// The lists are not merged: a single parameter on the animator hides all of the controller's.
const std::vector<AnimatorParameter>& Animator::declared() const {
  if (parameters.empty() && controller) return controller->parameters;
  return parameters;
}

// With duplicate names the first one wins.
int Animator::indexOf(std::string_view n) const {
  const auto& d = declared();
  for (size_t i = 0; i < d.size(); ++i)
    if (d[i].name == n) return static_cast<int>(i);
  return -1;
}

// Const, with values_ mutable, because a getter may be the first use. A differing size is what
// triggers the update.
void Animator::ensureValues() const {
  const auto& d = declared();
  if (values_.size() == d.size()) return;
  // The declared list changed (or this is the first use): keep known values.
  size_t old = values_.size();
  // Values are kept by index: when a list of 2 grows to 3, slots 0 and 1 stay and slot 2 gets its
  // default. A shorter list drops the tail.
  values_.resize(d.size());
  for (size_t i = old; i < d.size(); ++i)
    values_[i] = d[i].type == AnimatorParameterType::Float  ? d[i].defaultFloat
                 : d[i].type == AnimatorParameterType::Bool ? (d[i].defaultBool ? 1.0f : 0.0f)
                                                            : 0.0f;
}

bool Animator::HasParameter(std::string_view n) const { return indexOf(n) >= 0; }

// The index of parameter `n` of `type`, or -1 with a warning.
int Animator::typed(std::string_view n, AnimatorParameterType type, const char* what) const {
  int i = indexOf(n);
  if (i < 0) {
    Log::Warning("Parameter '" + std::string(n) + "' does not exist.");
    return -1;
  }
  // Bools and triggers are both flags: either call works on either.
  const AnimatorParameterType has = declared()[static_cast<size_t>(i)].type;
  // Compares only whether each side is a float: SetFloat on a trigger is refused, while SetBool on
  // one passes.
  if ((has == AnimatorParameterType::Float) != (type == AnimatorParameterType::Float)) {
    Log::Warning(std::string(what) + ": parameter '" + std::string(n) + "' is not a " +
                 (type == AnimatorParameterType::Float ? "float" : "bool or trigger") + ".");
    return -1;
  }
  // Callers index values_ with the result unchecked, so the slots must exist before it is
  // returned.
  ensureValues();
  return i;
}

void Animator::SetBool(std::string_view n, bool v) {
  if (int i = typed(n, AnimatorParameterType::Bool, "SetBool"); i >= 0) values_[static_cast<size_t>(i)] = v ? 1.0f : 0.0f;
}

// False can also mean an unknown name or a float parameter; HasParameter tests for a name without
// logging.
bool Animator::GetBool(std::string_view n) const {
  int i = typed(n, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

void Animator::SetFloat(std::string_view n, float v) {
  if (int i = typed(n, AnimatorParameterType::Float, "SetFloat"); i >= 0) values_[static_cast<size_t>(i)] = v;
}

float Animator::GetFloat(std::string_view n) const {
  int i = typed(n, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

// Setting a trigger twice before it is reset is the same as setting it once. Warnings from here
// name SetBool.
void Animator::SetTrigger(std::string_view n) { SetBool(n, true); }
void Animator::ResetTrigger(std::string_view n) { SetBool(n, false); }

}  // namespace eng
