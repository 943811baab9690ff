/*
 * Keeps preferences in a map in memory and moves them between that map and one file. Load fills
 * the map, the setters and deletes change it and mark it dirty, and Save encodes the whole map and
 * replaces the file. Two more pieces of state steer saving: a reason to keep the file on disk, set
 * by a Load that could neither use nor move it, blocks writing, and a failure flag lasts until the
 * next real change.
 */
#include "engine/storage/PrefsStore.hpp"

#include <cerrno>
#include <chrono>
#include <ctime>

#include "engine/runtime/Log.hpp"
#include "engine/runtime/RunReport.hpp"
#include "engine/storage/AtomicFile.hpp"

namespace eng {
namespace {

// Far above any real preferences file; a bigger one is not ours.
constexpr std::size_t kMaxFileBytes = 64u << 20;

std::string UtcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

PrefsStore::PrefsStore(std::string filePath, FileSystem& fs) : path_(std::move(filePath)), fs_(fs) {}

std::optional<std::string> PrefsStore::MoveAside() {
  std::string base = path_ + ".damaged-" + UtcStamp();
  // The stamp only resolves seconds, so a second damaged file within the same second finds its
  // name taken. The first try uses the plain name, the next ones append "-2" up to "-100".
  for (int n = 1; n <= 100; ++n) {
    std::string target = n == 1 ? base : base + "-" + std::to_string(n);
    if (fs_.Exists(target)) continue;
    if (auto s = fs_.Rename(path_, target); !s) {
      Log::Error("Preferences: cannot set aside the damaged file " + path_ + ": " + s.error().text);
      return std::nullopt;
    }
    return target;
  }
  Log::Error("Preferences: cannot set aside the damaged file " + path_ + ": no free name");
  return std::nullopt;
}

Status PrefsStore::Load() {
  // Resetting first means that every early return below leaves an empty store with nothing to
  // save. This is also the only place that lifts an earlier block on saving.
  values_.clear();
  dirty_ = false;
  keepFile_.reset();

  (void)RemoveStaleTemporaries(fs_, ParentFolder(path_));
  auto file = fs_.ReadFile(path_, kMaxFileBytes);
  if (!file) {
    // A missing file is the normal first run: it counts as success and leaves saving allowed.
    if (file.error().code == ENOENT) return {};
    if (file.error().code == EFBIG) return SetAsideDamaged("larger than " + std::to_string(kMaxFileBytes) + " bytes");
    // Unreadable is not the same as absent: the content may still be good.
    keepFile_ = "it could not be read";
    Log::Error("Preferences: " + file.error().text + "; starting with empty preferences, the file is left untouched");
    return file.error();
  }
  auto decoded = DecodePrefs(file.value());
  if (!decoded) return SetAsideDamaged(decoded.error().text);
  values_ = std::move(decoded).value();
  return {};
}

Status PrefsStore::SetAsideDamaged(const std::string& why) {
  auto aside = MoveAside();
  if (aside) {
    Log::Error("Preferences: " + path_ + " is damaged (" + why + "); kept as " + *aside +
               ", starting with empty preferences");
  } else {
    keepFile_ = "it is damaged and could not be set aside";
    Log::Error("Preferences: " + path_ + " is damaged (" + why +
               "); starting with empty preferences, the file is left untouched");
  }
  return Error{EINVAL, path_ + " is damaged: " + why};
}

Status PrefsStore::Save() {
  Status s = WriteAll();
  if (!s) {
    failedSinceChange_ = true;
    RunReport::Note(RunReport::Fault::SaveFailed);
  }
  return s;
}

Status PrefsStore::WriteAll() {
  // Checked before anything touches the disk, since the map started empty and writing it would
  // replace content that may still be recoverable.
  if (keepFile_) {
    Error e{EPERM, "not saving preferences over " + path_ + ": " + *keepFile_};
    Log::Error("Preferences: " + e.text);
    return e;
  }
  if (auto s = fs_.MakeFolders(ParentFolder(path_)); !s) {
    Log::Error("Preferences: cannot save " + path_ + ": " + s.error().text);
    return s;
  }
  if (auto s = WriteFileAtomic(fs_, path_, EncodePrefs(values_)); !s) {
    Log::Error("Preferences: " + s.error().text);
    return s;
  }
  // Reached only once the new file is in place, so after a failure the changes still count as
  // unsaved.
  dirty_ = false;
  return {};
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto* v = std::get_if<FloatBits>(&it->second);
  return v ? __builtin_bit_cast(float, v->bits) : def;
}

// Storing an equal value leaves both flags alone and causes no later write. Floats compare by
// bits: the same NaN again is no change, but 0.0 to -0.0 is, and so is int 1 to float 1.0.
void PrefsStore::Set(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else if (it->second == value) {
    return;
  } else {
    it->second = value;
  }
  dirty_ = true;
  failedSinceChange_ = false;
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void PrefsStore::SetFloat(std::string_view key, float value) {
  Set(key, FloatBits{__builtin_bit_cast(std::uint32_t, value)});
}

// True for either type, so GetInt can still return its default for a key that exists as a float.
bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
  failedSinceChange_ = false;
}

void PrefsStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
  failedSinceChange_ = false;
}

}  // namespace eng
