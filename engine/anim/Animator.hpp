#pragma once
// Animators: an enabled flag, named parameters (bool, float, trigger), and
// states that play keyframed clips, switched by transitions on conditions
// and exit times, instantly or by crossfading. The AnimatorSystem steps
// enabled animators in the frame's animation phase.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/ClipPlayer.hpp"
#include "engine/assets/Asset.hpp"
#include "engine/reflect/EnumNames.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

// A trigger is a bool that the transition it fires resets.
enum class AnimatorParameterType { Bool = 0, Float = 1, Trigger = 2 };

// A parameter and its value when the animator starts (triggers start unset).
struct AnimatorParameter {
  CG_RECORD(AnimatorParameter)
  std::string name;
  bool defaultBool = false;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
};

// A state plays a clip: the asset `clip`, or else the inline `motion`, at
// `speed`; `wrapMode` Default repeats as the clip says (`loop`).
struct AnimatorState {
  CG_RECORD(AnimatorState)
  std::string name;
  Ref<AnimationClip> clip;
  AnimationClipData motion;
  float speed = 1;
  WrapMode wrapMode = WrapMode::Default;
  const AnimationClipData* data() const;
};

// If: a bool equals `value`, or a trigger is set. Greater / Less: a float
// compared with `threshold`.
enum class AnimatorConditionMode { If = 0, Greater = 1, Less = 2 };

struct AnimatorCondition {
  CG_RECORD(AnimatorCondition)
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  bool value = true;
  float threshold = 0;
};

// Goes to state `to` from state `from` (empty: from any other state) when
// every condition holds: `parameter` equal to `value` (when named), each of
// `conditions`, and with `hasExitTime` the source state's normalised time
// (1 = its clip's end) at or past `exitTime`. A transition with none of them
// never fires. `duration` > 0 crossfades over that many seconds.
struct AnimatorTransition {
  CG_RECORD(AnimatorTransition)
  std::string from;
  std::string to;
  std::string parameter;
  bool value = true;
  std::vector<AnimatorCondition> conditions{};  // (braces: older aggregate initialisers stay warning-free)
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;
};

// A named set of animation states shared by animators (data asset).
class AnimatorController : public Asset {
  CG_OBJECT(AnimatorController)
 public:
  std::vector<AnimatorParameter> parameters;
};

class Animator : public Behaviour {
  CG_OBJECT(Animator)
 public:
  Ref<AnimatorController> controller;
  // Parameters of this animator; the controller's are used when this list is empty.
  std::vector<AnimatorParameter> parameters;

  // Unknown names log a warning and change nothing (Set*) or read false / 0.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;

  // The first state is where the animator starts.
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  // Current state name (empty without states) and seconds spent in it.
  const std::string& currentState() const;
  float stateTime() const { return stateTime_; }
  // The current state's time over its clip's length (a state without a
  // clip: over its `motion.length`, 1 s unless set).
  float normalizedTime() const;
  // True while a crossfade into the current state runs.
  bool inTransition() const { return prev_ >= 0; }
  // Switches to a state by name now (unknown names log a warning).
  void Play(std::string_view state);
  // Advances by dt seconds: transitions, then the current clip's pose.
  void Step(float dt);

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void enter(int state, float fade);
  bool holds(const AnimatorTransition& t) const;
  void apply();
  int find(std::string_view state) const;
  int state_ = -1;
  float stateTime_ = 0;
  // The state faded out of (-1: none), its time, and the fade's progress.
  int prev_ = -1;
  float prevTime_ = 0, fadeTime_ = 0, fadeDuration_ = 0;
  ClipPlayer player_;
  int curLayer_ = -1, prevLayer_ = -1;
  bool needsBind_ = true;
  const std::vector<AnimatorParameter>& declared() const;
  int indexOf(std::string_view name) const;
  int typed(std::string_view name, AnimatorParameterType type, const char* what) const;
  void ensureValues() const;
  mutable std::vector<float> values_;  // current values, by parameter index (bools 0 / 1)
};

}  // namespace eng

CG_ENUM_NAMES(eng::AnimatorParameterType, {"Bool", eng::AnimatorParameterType::Bool},
              {"Float", eng::AnimatorParameterType::Float}, {"Trigger", eng::AnimatorParameterType::Trigger});
CG_ENUM_NAMES(eng::AnimatorConditionMode, {"If", eng::AnimatorConditionMode::If},
              {"Greater", eng::AnimatorConditionMode::Greater}, {"Less", eng::AnimatorConditionMode::Less});
