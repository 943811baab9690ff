#pragma once
// A sound emitter on a scene object. One-shots overlap whatever the source
// is playing and leave its own clip alone.
#include "engine/audio/AudioClip.hpp"
#include "engine/scene/Behaviour.hpp"

namespace eng {

class AudioSource : public Behaviour {
  CG_OBJECT(AudioSource)
 public:
  Ref<AudioClip> clip;
  float volume = 1;  // 0..1
  bool mute = false;

  // Plays `clip` once at volume × volumeScale. A null clip or a source that
  // is not active and enabled logs a warning and plays nothing.
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
};

}  // namespace eng
