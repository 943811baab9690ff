#pragma once
// The game's preferences: one process-wide PrefsStore, opened and read on
// first use from "<persistent data path>/prefs.txt", written back by Save()
// and at shutdown (when the engine that last wrote it is destroyed, and at
// process exit) if anything changed since the last save.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/FileSystem.hpp"
#include "engine/storage/PrefsStore.hpp"
#include "engine/storage/Result.hpp"

namespace eng {

// The game's folder name under the per-user data folder.
inline constexpr std::string_view kAppDataFolderName = "colorgame";
inline constexpr std::string_view kPrefsFileName = "prefs.txt";

// The per-user folder of this game (UserDataFolder(kAppDataFolderName)),
// without a trailing '/'. Tests point it elsewhere with
// SetUserDataFolderOverride.
Result<std::string> PersistentDataPath();

class Preferences {
 public:
  // A key holding the other type reads as `def`.
  static std::int32_t GetInt(std::string_view key, std::int32_t def = 0);
  static float GetFloat(std::string_view key, float def = 0.0f);
  static void SetInt(std::string_view key, std::int32_t value);
  static void SetFloat(std::string_view key, float value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes the file now (atomically); the error is also logged. Without a
  // per-user data folder nothing can be kept and this fails.
  static Status Save();

  // The store behind the facade, opened on first use.
  static PrefsStore& Store();
  // Forgets the store without saving and opens the file again through `fs`
  // from the current data folder (tests; `fs` must outlive its use).
  static void Reopen(FileSystem& fs = RealFileSystem());
  // Forgets the store without saving; the next call opens the real file.
  static void Discard();
};

}  // namespace eng
