/*
 * Saves a file by writing a uniquely named temporary beside it and renaming that over the target,
 * and clears temporaries left by processes that are gone. The temporary's name carries the
 * writer's pid, which lets the cleanup tell an abandoned file from one still in use. Building and
 * parsing that name must therefore stay in step. All writing goes through the given FileSystem,
 * and the first failing step ends the save.
 */
#include "engine/storage/AtomicFile.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace eng {
namespace {

constexpr std::string_view kTempMarker = ".tmp-";
// Leaves room for the suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxBaseInTempName = 180;

// Both the writer and IsAtomicTempName build the prefix here, so they cut long names alike.
// Targets that share their first 180 bytes share a prefix.
std::string TempPrefix(std::string_view base) {
  std::string out;
  out.reserve(1 + kMaxBaseInTempName + kTempMarker.size());
  out += '.';
  out.append(base.substr(0, kMaxBaseInTempName));
  out.append(kTempMarker);
  return out;
}

// Unique across processes (pid) and across calls and threads (counter); the
// clock part keeps names from repeating when a pid is reused.
std::string TempPath(const std::string& folder, const std::string& base, unsigned attempt) {
  static std::atomic<unsigned long> counter{0};
  auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string name = TempPrefix(base) + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)) + "-" + std::to_string(ticks % 1000000007ULL) + "-" +
                     std::to_string(attempt);
  return folder == "/" ? "/" + name : folder + "/" + name;
}

Error Failed(const std::string& path, std::string_view step, const Error& cause) {
  return Error{cause.code, "cannot save " + path + ": " + std::string(step) + " failed (" + cause.text + ")"};
}

}  // namespace

bool IsAtomicTempName(std::string_view target, std::string_view candidate) {
  std::string prefix = TempPrefix(target);
  return candidate.size() > prefix.size() && candidate.substr(0, prefix.size()) == prefix;
}

namespace {

// The writer's pid from ".NAME.tmp-PID-COUNTER-CLOCK-ATTEMPT", or 0.
long TempWriterPid(std::string_view name) {
  if (name.empty() || name[0] != '.') return 0;
  // Searches from the end, because the target's own name may contain the marker, while the part
  // after it holds just digits and dashes.
  auto at = name.rfind(kTempMarker);
  if (at == std::string_view::npos || at == 0) return 0;
  std::string_view rest = name.substr(at + kTempMarker.size());
  long pid = 0;
  int groups = 0;
  bool digit = false;
  // Runs one step past the end so that the last group is closed like the others. "41-0-77-0"
  // closes four groups and gives 41; "41--77-0" has an empty group and gives 0.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '-') {
      if (!digit) return 0;
      ++groups;
      digit = false;
      continue;
    }
    if (rest[i] < '0' || rest[i] > '9') return 0;
    if (groups == 0) {
      // Checked before multiplying, so the result is at most 1000000009 and fits a 32-bit integer.
      if (pid > 100000000) return 0;
      pid = pid * 10 + (rest[i] - '0');
    }
    digit = true;
  }
  return groups == 4 ? pid : 0;
}

}  // namespace

int RemoveStaleTemporaries(FileSystem& fs, const std::string& folder) {
  std::error_code ec;
  int removed = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    long pid = TempWriterPid(name);
    // A pid of 0 must not reach kill, where it means the whole process group. Signal 0 sends
    // nothing and just probes; any outcome but ESRCH keeps the file, including a process this user
    // may not signal.
    if (pid <= 0 || !it->is_regular_file(ec)) continue;
    // A live writer (this process or another) may still rename it into place.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (fs.Remove(it->path().string())) ++removed;
  }
  return removed;
}

Status WriteFileAtomic(FileSystem& fs, const std::string& path, std::string_view bytes) {
  const std::string folder = ParentFolder(path);
  const std::string base = BaseName(path);
  if (base.empty() || base == "." || base == ".." || base == "/")
    return Error{EINVAL, "cannot save \"" + path + "\": not a file name"};

  std::string temp;
  FileSystem::Handle file = -1;
  // A name that is already taken is retried with a new one, up to 17 names in all. Other errors
  // end the save at once.
  for (unsigned attempt = 0;; ++attempt) {
    temp = TempPath(folder, base, attempt);
    auto created = fs.CreateExclusive(temp);
    if (created) {
      file = created.value();
      break;
    }
    if (created.error().code != EEXIST || attempt >= 16) return Failed(path, "creating the temporary file", created.error());
  }

  // Results of the cleanup are dropped so that the caller sees the error that started it. `open`
  // is false once Close was tried, since a handle must not be closed twice.
  auto abandon = [&](std::string_view step, const Error& cause, bool open) -> Status {
    if (open) (void)fs.Close(file);
    (void)fs.Remove(temp);
    return Failed(path, step, cause);
  };

  if (auto s = fs.WriteAll(file, bytes); !s) return abandon("writing the temporary file", s.error(), true);
  // Must precede the rename; otherwise a power loss could leave the target's name on content that
  // never reached the disk.
  if (auto s = fs.Sync(file); !s) return abandon("flushing the temporary file", s.error(), true);
  if (auto s = fs.Close(file); !s) return abandon("closing the temporary file", s.error(), false);
  if (auto s = fs.Rename(temp, path); !s) return abandon("replacing the file", s.error(), false);
  // No cleanup on failure here: the temporary name is already gone.
  if (auto s = fs.SyncFolder(folder); !s)
    return Failed(path, "flushing the folder (the new content is in place but may not survive a power loss)",
                  s.error());
  return {};
}

}  // namespace eng

