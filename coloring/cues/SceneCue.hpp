#pragma once
// A scene cue: watches one flag of the scene and passes it on, so that scene
// data can react to what the game's behaviours do without those behaviours
// knowing. The flag is the active state of a source object, the enabled flag
// of its first component of the type named by `watch`, or (watch "bool:NAME")
// a bool of its animator; with several sources, whether any of them has it.
// Every frame the value (inverted by `invert`) is
// written into the bool `parameter` of `animator`, and when it turns true
// the cue plays `sound` through the template's SoundManager and a light
// haptic through HapticManager, both gated by the player's switches.
#include <string>
#include <vector>

#include "core/sound/SoundManager.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/scene/Behaviour.hpp"

class SceneCue : public eng::Behaviour {
  CG_OBJECT(SceneCue)
 public:
  std::vector<eng::Ref<eng::SceneObject>> sources;  // empty: this object
  std::string watch = "active";
  bool invert = false;
  eng::Ref<eng::Animator> animator;  // may be null
  std::string parameter;
  int sound = -1;  // an eSounds value; -1 plays nothing
  bool haptic = false;

  // The watched value now (after `invert`).
  bool Value() const;

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void Apply(bool value);
  bool last_ = false;
};
