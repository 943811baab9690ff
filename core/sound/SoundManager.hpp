#pragma once
// Sound effects by id, played once on the designer's audio source and gated
// by the player's sound switch.
#include <cstdint>

#include "core/SerializedDictionary.hpp"
#include "core/Singleton.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"

enum class eSounds : int32_t {
  LeftStep = 0,
  RightStep = 1,
  Money = 2,
  Collectible = 3,
  Shoot = 4,
  UnlockBit = 5,
  WinSound = 6,
  Unlock = 7,
  LeftHit = 8,
  RightHit = 9,
};

struct SoundData {
  CG_RECORD(SoundData)
 public:
  eng::Ref<eng::AudioClip> AudioClip;
  float Volume = 0.5f;  // 0..1, the one-shot's volume scale
};

class DictionarySounds : public SerializedDictionary<eSounds, SoundData> {
  CG_RECORD(DictionarySounds)
};

class SoundManager : public Singleton<SoundManager> {
  CG_OBJECT(SoundManager)
 public:
  eng::Ref<eng::AudioSource> MusicSource;  // every effect plays on it
  DictionarySounds SoundEffects;

  // Nothing when the sound switch is off or the id has no entry. A missing
  // MusicSource is a scene-data error (it throws the missing-reference error).
  void PlaySoundFX(eSounds i_Sound);
};
