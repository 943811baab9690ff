#pragma once
// Persistent ints and floats by key, kept in memory and written to one file
// (see PrefsFormat.hpp) with WriteFileAtomic. Load at start, Save when asked
// and at quit. A damaged file is logged, set aside as
// "<file>.damaged-<UTC time>" and never overwritten.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/FileSystem.hpp"
#include "engine/storage/PrefsFormat.hpp"
#include "engine/storage/Result.hpp"

namespace eng {

class PrefsStore {
 public:
  explicit PrefsStore(std::string filePath, FileSystem& fs = RealFileSystem());

  // Replaces the values in memory by the file's. A missing file is an empty
  // store. An unreadable or damaged file is logged at error level, the store
  // starts empty and the error is returned; Save then refuses to write until
  // the damaged file has been moved out of the way.
  Status Load();
  // Writes every value (creating the folder if needed); logs and returns
  // any failure, leaving the previous file as it was.
  Status Save();

  // A key holding the other type reads as `def`.
  std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  bool HasUnsavedChanges() const { return dirty_; }
  // The last Save failed and nothing changed since: trying again (at exit)
  // would only log the same error again.
  bool SaveFailedSinceLastChange() const { return failedSinceChange_; }
  const std::string& path() const { return path_; }

 private:
  void Set(std::string_view key, PrefValue value);
  Status WriteAll();
  // Logs the damage and moves the file aside; Save is blocked if it stays.
  Status SetAsideDamaged(const std::string& why);
  // The file's new name, or nullopt when it could not be moved.
  std::optional<std::string> MoveAside();

  std::string path_;
  FileSystem& fs_;
  PrefsMap values_;
  bool dirty_ = false;
  bool failedSinceChange_ = false;
  // Why the file on disk must not be replaced, while it must not.
  std::optional<std::string> keepFile_;
};

}  // namespace eng
