#pragma once
// The player's persistent data, read from and written to the preferences
// store on every access (nothing is cached). The keys, types and defaults are
// the stored format: data written by one build must be read by the next.
#include <cstdint>

#include "core/Singleton.hpp"
#include "engine/runtime/Event.hpp"

class StorageManager : public Singleton<StorageManager> {
  CG_OBJECT(StorageManager)
 public:
  using CoinsAmountChangedEvent = eng::Event<float>;
  // Carries the new balance; starts with one do-nothing handler.
  inline static CoinsAmountChangedEvent OnMoneyAmountChanged = CoinsAmountChangedEvent::WithDoNothing();

  static constexpr const char* kCurrentLevel = "CurrentLevel";
  static constexpr const char* kHighScoreLevel = "HighScoreLevel";
  static constexpr const char* kPlayerMoney = "PlayerMoney";
  static constexpr const char* kHapticsOn = "_HapticsOn";
  static constexpr const char* kSoundOn = "_SoundOn";

  int32_t CurrentLevel() const;
  // Also raises HighScoreLevel to the value when it is below it.
  void SetCurrentLevel(int32_t value);
  int32_t HighScoreLevel() const;
  // May lower the best level: no check against the current level.
  void SetHighScoreLevel(int32_t value);
  float PlayerMoney() const;
  // Raises OnMoneyAmountChanged with the value after storing it, even when unchanged.
  void SetPlayerMoney(float value);
  // Switches: on exactly when the stored integer is 1; absent means on.
  bool HapticsOn() const;
  void SetHapticsOn(bool value);
  bool SoundOn() const;
  void SetSoundOn(bool value);

  void MoneyAmountChanged(float i_Amount);
};
