/*
 * Works out the gain of a one-shot from the source's settings and hands the clip to the current
 * engine's audio backend.
 */
#include "engine/audio/AudioSource.hpp"

#include <algorithm>

#include "engine/audio/AudioSystem.hpp"
#include "engine/reflect/Reflect.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/scene/SceneObject.hpp"

namespace eng {

CG_DEFINE_TYPE(AudioSource, Behaviour, "AudioSource") {
  b.field("clip", &AudioSource::clip);
  b.field("volume", &AudioSource::volume);
  b.field("mute", &AudioSource::mute);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("PlayOneShot was called with a null AudioClip (on '" + gameObject().name() + "')");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("Cannot play a disabled audio source ('" + gameObject().name() + "')");
    return;
  }
  // NaN and negative volumes count as silence.
  auto level = [](float v) { return v > 0 ? v : 0.0f; };
  // Only the source's own volume is capped at 1: volume 1.5 with scale 2 gives a gain of 2. A
  // muted source still sends its request with gain 0, which a recorder lists and the mixer drops.
  const float gain = mute ? 0.0f : std::min(level(volume), 1.0f) * level(volumeScale);
  AudioSystem::Current().backend().PlayOneShot(*oneShot, gain);
}

}  // namespace eng
