#pragma once
// Animators: an enabled flag, named bool parameters, and states that play
// keyframed clips, switched by transitions on bool parameters. The
// AnimatorSystem steps enabled animators in the frame's animation phase.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/assets/Asset.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Transform.hpp"

namespace eng {

// A bool parameter and its value when the animator starts.
struct AnimatorParameter {
  CG_RECORD(AnimatorParameter)
  std::string name;
  bool defaultBool = false;
};

// A state plays a clip: the asset `clip`, or else the inline `motion`.
struct AnimatorState {
  CG_RECORD(AnimatorState)
  std::string name;
  Ref<AnimationClip> clip;
  AnimationClipData motion;
  float speed = 1;
  const AnimationClipData* data() const;
};

// Goes to state `to` when bool `parameter` equals `value`, from state `from`
// (empty: from any other state).
struct AnimatorTransition {
  CG_RECORD(AnimatorTransition)
  std::string from;
  std::string to;
  std::string parameter;
  bool value = true;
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

  // Unknown names log a warning and change nothing (SetBool) or read false.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // The first state is where the animator starts.
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  // Current state name (empty without states) and seconds spent in it.
  const std::string& currentState() const;
  float stateTime() const { return stateTime_; }
  // Switches to a state by name now (unknown names log a warning).
  void Play(std::string_view state);
  // Advances by dt seconds: transitions, then the current clip's pose.
  void Step(float dt);

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct Bound {  // a track bound to its target
    const AnimationTrack* track;
    Ref<Transform> target;
    float base[4];  // pose when first bound (relative tracks)
  };
  void enter(int state);
  void bind();
  void apply();
  int state_ = -1;
  float stateTime_ = 0;
  std::vector<Bound> bound_;
  using Base = std::pair<std::pair<Transform*, std::string>, std::array<float, 3>>;
  std::vector<Base> bases_;  // first pose of each relatively animated target
  bool bindFailed_ = false;
  const std::vector<AnimatorParameter>& declared() const;
  int indexOf(std::string_view name) const;
  void ensureValues() const;
  mutable std::vector<char> values_;  // current values, by parameter index
};

}  // namespace eng
