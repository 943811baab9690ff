/*
 * Plays one-shot effects looked up by id. The sound switch is read on every call, so a change
 * applies from the next effect. The audio source is touched only after the switch and the lookup
 * have passed.
 */
#include "core/sound/SoundManager.hpp"

#include "core/storage/StorageManager.hpp"
#include "engine/reflect/Reflect.hpp"

CG_DEFINE_TYPE(SoundData, void, "SoundData") {
  b.field("AudioClip", &SoundData::AudioClip);
  b.field("Volume", &SoundData::Volume);
}
CG_DEFINE_TYPE(DictionarySounds, void, "DictionarySounds") { ReflectLists(b); }
CG_DEFINE_TYPE(SoundManager, eng::Behaviour, "SoundManager") {
  ReflectSingleton(b);
  b.field("MusicSource", &SoundManager::MusicSource);
  b.field("SoundEffects", &SoundManager::SoundEffects);
}

void SoundManager::PlaySoundFX(eSounds i_Sound) {
  if (!StorageManager::Instance()->SoundOn()) return;
  SoundData entry;
  if (!SoundEffects.TryGetValue(i_Sound, entry)) return;
  MusicSource->PlayOneShot(entry.AudioClip.get(), entry.Volume);
}
