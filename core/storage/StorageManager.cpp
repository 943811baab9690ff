/*
 * Keeps player data in the preferences store, with each getter and setter going straight to it.
 * Money is the one value that announces its changes, through a static event that needs no instance
 * to subscribe.
 */
#include "core/storage/StorageManager.hpp"

#include "engine/reflect/Reflect.hpp"
#include "engine/storage/Preferences.hpp"

CG_DEFINE_TYPE(StorageManager, eng::Behaviour, "StorageManager") { ReflectSingleton(b); }

using eng::Preferences;

int32_t StorageManager::CurrentLevel() const { return Preferences::GetInt(kCurrentLevel, 0); }

void StorageManager::SetCurrentLevel(int32_t value) {
  Preferences::SetInt(kCurrentLevel, value);
  // The best level only ever rises here: with a best of 5, setting 3 leaves it at 5 and setting 7
  // makes it 7.
  if (HighScoreLevel() < value) Preferences::SetInt(kHighScoreLevel, value);
}

int32_t StorageManager::HighScoreLevel() const { return Preferences::GetInt(kHighScoreLevel, 0); }
void StorageManager::SetHighScoreLevel(int32_t value) { Preferences::SetInt(kHighScoreLevel, value); }

float StorageManager::PlayerMoney() const { return Preferences::GetFloat(kPlayerMoney, 0.0f); }

void StorageManager::SetPlayerMoney(float value) {
  Preferences::SetFloat(kPlayerMoney, value);
  // Stored first, so a handler that reads PlayerMoney() already sees the new balance.
  MoneyAmountChanged(value);
}

bool StorageManager::HapticsOn() const { return Preferences::GetInt(kHapticsOn, 1) == 1; }
void StorageManager::SetHapticsOn(bool value) { Preferences::SetInt(kHapticsOn, value ? 1 : 0); }
bool StorageManager::SoundOn() const { return Preferences::GetInt(kSoundOn, 1) == 1; }
void StorageManager::SetSoundOn(bool value) { Preferences::SetInt(kSoundOn, value ? 1 : 0); }

void StorageManager::MoneyAmountChanged(float i_Amount) { OnMoneyAmountChanged.Invoke(i_Amount); }
