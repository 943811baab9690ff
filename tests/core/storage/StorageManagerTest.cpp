/*
 * Checks that levels, money and the two switches go through StorageManager into the Preferences
 * store and come back from disk unchanged. Each test gets a temporary data folder and a running
 * engine, sets values through the manager, then reads them back through its getters or straight
 * from Preferences. Reopening Preferences drops what is in memory, so a later read shows what was
 * really saved. The later tests inject disk failures and a damaged file to pin down what is kept,
 * logged and counted.
 */
#include "core/storage/StorageManager.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/storage/FaultyFileSystem.hpp"
#include "engine/storage/Preferences.hpp"
#include "tests/core/storage/DataFolder.hpp"

using eng::Preferences;

namespace {

// Comparing bit patterns tells -0 from 0 and lets a NaN equal itself, which float comparison
// cannot do.
std::uint32_t Bits(float f) { return __builtin_bit_cast(std::uint32_t, f); }

class StorageManagerTest : public ::testing::Test {
 protected:
  // Declared first, so destroyed last: the engine saves preferences when it ends and needs the
  // folder to exist still.
  core_test::DataFolder data;
  eng::Engine engine;
  StorageManager& storage = *StorageManager::Instance();
  eng::LogCapture log;
};

// Records what the money event carried and what the store held at that moment.
struct MoneyWatcher {
  std::vector<float> amounts;
  std::vector<float> stored;
  void OnMoney(float amount) {
    amounts.push_back(amount);
    // The fallback -1 would show up in the list if the event came before the balance was stored.
    stored.push_back(Preferences::GetFloat("PlayerMoney", -1));
  }
};

}  // namespace

TEST_F(StorageManagerTest, FreshInstallDefaults) {
  EXPECT_EQ(storage.CurrentLevel(), 0);
  EXPECT_EQ(storage.HighScoreLevel(), 0);
  EXPECT_EQ(Bits(storage.PlayerMoney()), Bits(0.0f));
  EXPECT_TRUE(storage.HapticsOn());
  EXPECT_TRUE(storage.SoundOn());
  EXPECT_FALSE(Preferences::HasKey("CurrentLevel"));  // reading stores nothing
}

TEST_F(StorageManagerTest, CurrentLevelRaisesTheBestButNeverLowersIt) {
  struct Step {
    const char* write;  // "current" or "best"
    int32_t value;
    int32_t current, best;
  };
  // The steps share one store, so each builds on the last: best 3, then current 5 lifts best to 5,
  // and current 2 leaves it there. Setting best directly may lower it, as the step to 1 shows.
  const Step steps[] = {
      {"best", 3, 0, 3},     {"current", 5, 5, 5},  {"current", 2, 2, 5},
      {"current", 5, 5, 5},  {"best", 1, 5, 1},     {"current", INT_MIN, INT_MIN, 1},
      {"current", INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Step& s : steps) {
    if (std::string(s.write) == "current")
      storage.SetCurrentLevel(s.value);
    else
      storage.SetHighScoreLevel(s.value);
    EXPECT_EQ(storage.CurrentLevel(), s.current) << s.write << " " << s.value;
    EXPECT_EQ(storage.HighScoreLevel(), s.best) << s.write << " " << s.value;
  }
  EXPECT_EQ(Preferences::GetInt("HighScoreLevel"), INT_MAX);
}

TEST_F(StorageManagerTest, MoneyEventCarriesTheNewBalanceAfterStoring) {
  MoneyWatcher w;
  StorageManager::OnMoneyAmountChanged.Add(&w, &MoneyWatcher::OnMoney);
  storage.SetPlayerMoney(120);
  storage.SetPlayerMoney(120);  // unchanged still raises
  // Raises the event without storing: the watcher gets 7 while the store still holds 120.
  storage.MoneyAmountChanged(7);
  StorageManager::OnMoneyAmountChanged.Remove(&w, &MoneyWatcher::OnMoney);
  storage.SetPlayerMoney(1);
  EXPECT_EQ(w.amounts, (std::vector<float>{120, 120, 7}));
  EXPECT_EQ(w.stored, (std::vector<float>{120, 120, 120}));
  EXPECT_EQ(StorageManager::OnMoneyAmountChanged.count(), 1u);  // the do-nothing handler
}

TEST_F(StorageManagerTest, SwitchesAreOnExactlyWhenTheStoredIntegerIsOne) {
  storage.SetHapticsOn(false);
  storage.SetSoundOn(false);
  // The fallback 9 separates a stored 0 from a missing key.
  EXPECT_EQ(Preferences::GetInt("_HapticsOn", 9), 0);
  EXPECT_EQ(Preferences::GetInt("_SoundOn", 9), 0);
  // 1 comes last so that _HapticsOn is left on for the key-case check below.
  for (int32_t stored : {2, -1, INT_MIN, 1}) {
    Preferences::SetInt("_HapticsOn", stored);
    Preferences::SetInt("_SoundOn", stored);
    EXPECT_EQ(storage.HapticsOn(), stored == 1) << stored;
    EXPECT_EQ(storage.SoundOn(), stored == 1) << stored;
  }
  Preferences::SetFloat("_SoundOn", 1.0f);  // the wrong type reads as absent: on
  EXPECT_TRUE(storage.SoundOn());
  Preferences::SetInt("_hapticsOn", 0);  // keys are case-sensitive
  EXPECT_TRUE(storage.HapticsOn());
}

TEST_F(StorageManagerTest, ValuesSurviveARestartBitExactly) {
  // Negative zero, both infinities, two NaNs with payloads, the smallest subnormal, the largest
  // finite float, and plain 120.
  const std::uint32_t moneyBits[] = {0x80000000u, 0x7f800000u, 0xff800000u, 0x7fc00001u,
                                     0xffa12345u, 0x00000001u, 0x7f7fffffu, 0x42f00000u};
  for (std::uint32_t bits : moneyBits) {
    storage.SetCurrentLevel(INT_MIN);
    storage.SetHighScoreLevel(INT_MAX);
    storage.SetPlayerMoney(__builtin_bit_cast(float, bits));
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reopen();
    EXPECT_EQ(Bits(storage.PlayerMoney()), bits) << std::hex << bits;
    EXPECT_EQ(storage.CurrentLevel(), INT_MIN);
    EXPECT_EQ(storage.HighScoreLevel(), INT_MAX);
  }
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(StorageManagerTest, EngineShutdownSavesWhatChanged) {
  {
    eng::Engine inner;
    StorageManager::Instance()->SetCurrentLevel(42);
    StorageManager::Instance()->SetPlayerMoney(-0.0f);
  }
  Preferences::Reopen();
  EXPECT_EQ(Preferences::GetInt("CurrentLevel"), 42);
  // The fallback 1 has other bits, so a balance that was never saved cannot pass for -0.
  EXPECT_EQ(Bits(Preferences::GetFloat("PlayerMoney", 1)), 0x80000000u);
}

TEST_F(StorageManagerTest, FailingSaveReportsAndKeepsThePreviousFile) {
  storage.SetCurrentLevel(3);
  ASSERT_TRUE(Preferences::Save());
  const std::string file = data / "prefs.txt";
  std::string before = core_test::DataFolder::Read(file);

  eng::FaultyFileSystem faulty(data.path());
  int failures = 0;
  // Each round makes the k-th file operation of a save fail, so every step is tried in turn until
  // a save gets through.
  for (int k = 1;; ++k) {
    // Drops the unsaved value of the round before and starts again from the file.
    Preferences::Reopen(faulty);
    storage.SetCurrentLevel(100 + k);
    faulty.FailOperation(k, EIO);
    log.clear();
    auto saved = Preferences::Save();
    if (saved) break;  // k is past the last operation of a save
    ++failures;
    // By then the new file is already in place, so the old content cannot be expected.
    const bool onlyFolderFlushFailed = saved.error().text.find("flushing the folder") != std::string::npos;
    if (!onlyFolderFlushFailed) {
      EXPECT_EQ(core_test::DataFolder::Read(file), before) << "operation " << k;
    }
    EXPECT_EQ(log.count(eng::LogLevel::Error, "Preferences"), 1) << "operation " << k;
    EXPECT_EQ(data.Snapshot().size(), 1u) << "a temporary file was left, operation " << k;
    // The folder-flush case did replace the file: put the old content back.
    core_test::DataFolder::Write(file, before);
  }
  // Guards against a loop that ends early having tested hardly any failures.
  EXPECT_GE(failures, 5);

  before = core_test::DataFolder::Read(file);  // the last round succeeded
  faulty.FailOperation(0, 0);
  Preferences::Reopen(faulty);
  // Too little for even the store's 12-byte header line, so the save must run out of space.
  faulty.SetFreeSpace(8);
  storage.SetCurrentLevel(999);
  auto full = Preferences::Save();
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().code, ENOSPC);
  EXPECT_EQ(core_test::DataFolder::Read(file), before);
  faulty.SetFreeSpace(std::nullopt);
  Preferences::Reopen();  // the engine's shutdown save must not use `faulty` after this test
}

// A save that fails at the engine's end must not be tried (and logged) again
// by the next engine's end or at exit when nothing changed; it is a fault of the run.
TEST_F(StorageManagerTest, AFailedShutdownSaveIsLoggedOnceAndCountedAsAFault) {
  eng::FaultyFileSystem faulty(data.path());
  Preferences::Reopen(faulty);
  faulty.SetFreeSpace(0);
  // The count may already include faults from earlier in the process, so only the difference is
  // checked.
  const int faults = eng::RunReport::faults(eng::RunReport::Fault::SaveFailed);
  log.clear();
  {
    eng::Engine inner;
    StorageManager::Instance()->SetCurrentLevel(7);
  }
  { eng::Engine next; }
  // Two engines have ended by now, but the second had no change to save and so adds no error.
  EXPECT_EQ(log.count(eng::LogLevel::Error, "Preferences"), 1);
  EXPECT_EQ(eng::RunReport::faults(eng::RunReport::Fault::SaveFailed), faults + 1);
  faulty.SetFreeSpace(std::nullopt);
  {
    eng::Engine later;
    StorageManager::Instance()->SetCurrentLevel(8);  // a change: worth another try
  }
  EXPECT_EQ(log.count(eng::LogLevel::Error, "Preferences"), 1);
  EXPECT_EQ(eng::RunReport::faults(eng::RunReport::Fault::SaveFailed), faults + 1);
  Preferences::Reopen();
  // Reading 8, not 7, from the reopened file proves that the third engine's end did save.
  EXPECT_EQ(Preferences::GetInt("CurrentLevel"), 8);
}

TEST_F(StorageManagerTest, DamagedStoreIsReportedSetAsideAndReplacedOnSave) {
  core_test::DataFolder::Write(data / "prefs.txt", "eng-prefs 1\ni 5 CurrentLevel\ncrc32 00000000\n");
  Preferences::Reopen();
  EXPECT_EQ(log.count(eng::LogLevel::Error, "is damaged"), 1);
  // The 5 in the damaged file is not used; the level falls back to its default.
  EXPECT_EQ(storage.CurrentLevel(), 0);
  storage.SetCurrentLevel(6);
  ASSERT_TRUE(Preferences::Save());
  auto files = data.Snapshot();
  ASSERT_EQ(files.size(), 2u);
  // The map is sorted by name, and prefs.txt is a prefix of the set-aside name, so the new store
  // comes first.
  EXPECT_EQ(files.begin()->first, "prefs.txt");
  EXPECT_EQ(files.rbegin()->first.rfind("prefs.txt.damaged-", 0), 0u);
  EXPECT_EQ(files.rbegin()->second, "eng-prefs 1\ni 5 CurrentLevel\ncrc32 00000000\n");
}
