#pragma once
// Plays clips on an object and its descendants without a state machine: the
// component the model importer puts on a model with animations. `clip`
// starts by itself on the first frame unless `playAutomatically` is off;
// Play, CrossFade and Stop switch by clip name (the asset's name, as the
// animation was called in the model, or its asset path).
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/ClipPlayer.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class Animation : public Behaviour {
  CG_OBJECT(Animation)
 public:
  std::vector<Ref<AnimationClip>> clips;
  Ref<AnimationClip> clip;  // the default clip
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;  // Default: as each clip says
  float speed = 1;

  // Starts `name` (empty: `clip`) from its beginning now; false (and a
  // warning) when there is no such clip.
  bool Play(std::string_view name = {});
  // Blends from what plays into `name` over `seconds` (none playing: Play).
  bool CrossFade(std::string_view name, float seconds);
  // Stops playing; the pose stays where it is.
  void Stop();
  // `name` (empty: any clip) plays and has not run out.
  bool IsPlaying(std::string_view name = {}) const;
  // Seconds into the playing clip (before wrapping).
  float time() const { return time_; }

  void Step(float dt);
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  AnimationClip* find(std::string_view name) const;
  void apply();
  ClipPlayer player_;
  Ref<AnimationClip> playing_, fading_;  // fading_: the clip being faded out of
  float time_ = 0, fadingTime_ = 0, fadeTime_ = 0, fadeDuration_ = 0;
  bool started_ = false;
};

}  // namespace eng
