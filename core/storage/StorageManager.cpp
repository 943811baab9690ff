#include "core/storage/StorageManager.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/storage/PlayerPrefs.hpp"

CG_DEFINE_TYPE(StorageManager, eng::Behaviour, "StorageManager") { ReflectSingleton(b); }

using eng::PlayerPrefs;

int32_t StorageManager::CurrentLevel() const { return PlayerPrefs::GetInt(kCurrentLevel, 0); }

void StorageManager::SetCurrentLevel(int32_t value) {
  PlayerPrefs::SetInt(kCurrentLevel, value);
  if (HighScoreLevel() < value) PlayerPrefs::SetInt(kHighScoreLevel, value);
}

int32_t StorageManager::HighScoreLevel() const { return PlayerPrefs::GetInt(kHighScoreLevel, 0); }
void StorageManager::SetHighScoreLevel(int32_t value) { PlayerPrefs::SetInt(kHighScoreLevel, value); }

float StorageManager::PlayerMoney() const { return PlayerPrefs::GetFloat(kPlayerMoney, 0.0f); }

void StorageManager::SetPlayerMoney(float value) {
  PlayerPrefs::SetFloat(kPlayerMoney, value);
  MoneyAmountChanged(value);
}

bool StorageManager::HapticsOn() const { return PlayerPrefs::GetInt(kHapticsOn, 1) == 1; }
void StorageManager::SetHapticsOn(bool value) { PlayerPrefs::SetInt(kHapticsOn, value ? 1 : 0); }
bool StorageManager::SoundOn() const { return PlayerPrefs::GetInt(kSoundOn, 1) == 1; }
void StorageManager::SetSoundOn(bool value) { PlayerPrefs::SetInt(kSoundOn, value ? 1 : 0); }

void StorageManager::MoneyAmountChanged(float i_Amount) { OnMoneyAmountChanged.Invoke(i_Amount); }
