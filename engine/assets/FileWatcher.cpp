/*
 * Reports which files changed under a root folder each time Poll is called. The constructor
 * settles the backend, and an open fd_ is what marks inotify as the one in use; without it,
 * method_ chooses between polling and nothing. The inotify side keeps a map from watch descriptor
 * to folder, which WatchTree fills and PollInotify uses to turn events back into relative paths.
 * The polling side keeps the last scan in seen_ and compares a new one against it.
 */
#include "engine/assets/FileWatcher.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/runtime/Log.hpp"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define CG_HAVE_INOTIFY 1
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#else
#define CG_HAVE_INOTIFY 0
#endif

namespace fs = std::filesystem;

namespace eng {

#if CG_HAVE_INOTIFY
namespace {

std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

// One file can turn up twice in a poll, for example written twice, or both listed by WatchTree and
// named by its own event.
void SortUnique(std::vector<std::string>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace
#endif

FileWatcher::FileWatcher(std::string root, Method method, double pollSeconds)
    : root_(std::move(root)),
      method_(method),
      interval_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::max(0.0, pollSeconds)))) {
#ifdef __EMSCRIPTEN__
  method_ = Method::None;
#endif
#if CG_HAVE_INOTIFY
  if (method_ == Method::Best) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) {
      WatchTree("", nullptr);
      // WatchTree records a folder only once its watch succeeds, so an empty map means even the
      // root failed. Resetting fd_ to -1 lets the next block fall back to polling.
      if (watchedDirs_.empty()) {  // the root itself could not be watched
        close(fd_);
        fd_ = -1;
      }
    }
  }
#endif
  if (fd_ < 0 && method_ != Method::None) {
    method_ = Method::Polling;
    // This first scan is the baseline: without it the first poll would report every existing file
    // as changed.
    Scan(seen_);
    lastScan_ = std::chrono::steady_clock::now();
  }
}

FileWatcher::~FileWatcher() {
#if CG_HAVE_INOTIFY
  if (fd_ >= 0) close(fd_);
#endif
}

const char* FileWatcher::method() const {
  if (fd_ >= 0) return "inotify";
  return method_ == Method::Polling ? "polling" : "none";
}

std::vector<std::string> FileWatcher::Poll() {
  if (fd_ >= 0) return PollInotify();
  if (method_ == Method::Polling) return PollTimes();
  return {};
}

// Watches `rel` and every folder below it; the files already inside go to
// `found` (a folder moved or copied in brings its files with it).
void FileWatcher::WatchTree([[maybe_unused]] const std::string& rel, [[maybe_unused]] std::vector<std::string>* found) {
#if CG_HAVE_INOTIFY
  const fs::path dir = rel.empty() ? fs::path(root_) : fs::path(root_) / rel;
  // Written and closed, or moved in: the whole file is there. Folders made or
  // moved in get watches of their own.
  int wd = inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
  if (wd < 0) {
    Log::Warning("File watcher: cannot watch '" + dir.string() + "' (errno " + std::to_string(errno) +
                 "); its changes are not seen");
    return;
  }
  // inotify returns the same descriptor for a folder it already watches, so walking a folder
  // renamed within the tree overwrites its old path here.
  watchedDirs_[wd] = rel;
  std::error_code ec;
  // The listing comes after the watch is set, so a file finished in between is caught by an event.
  // The constructor passes null for `found`, as files present at the start are not changes.
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string child = Join(rel, it->path().filename().string());
    std::error_code kind;
    // Linked folders are not entered, so a link pointing back up the tree cannot cause endless
    // recursion.
    if (it->is_directory(kind) && !it->is_symlink(kind))
      WatchTree(child, found);
    else if (found && it->is_regular_file(kind))
      found->push_back(child);
  }
#endif
}

std::vector<std::string> FileWatcher::PollInotify() {
  std::vector<std::string> out;
#if CG_HAVE_INOTIFY
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) break;  // EAGAIN: nothing more this frame
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
      // Records vary in length: a fixed header, then `len` bytes of name with its padding.
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      // An overflow event carries descriptor -1, so it has to be handled before the folder lookup,
      // which would drop it silently.
      if (ev->mask & IN_Q_OVERFLOW) {
        Log::Warning("File watcher: too many changes at once under '" + root_ + "'; some were missed");
        continue;
      }
      auto dir = watchedDirs_.find(ev->wd);
      if (dir == watchedDirs_.end()) continue;
      if (ev->mask & IN_IGNORED) {  // the folder is gone
        watchedDirs_.erase(dir);
        continue;
      }
      if (ev->len == 0) continue;
      const std::string path = Join(dir->second, ev->name);
      if (ev->mask & IN_ISDIR) {
        if (ev->mask & (IN_CREATE | IN_MOVED_TO)) WatchTree(path, &out);
      } else if (ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
        out.push_back(path);
      }
    }
  }
  SortUnique(out);
#endif
  return out;
}

void FileWatcher::Scan(std::map<std::string, std::pair<int64_t, uintmax_t>>& into) const {
  std::error_code ec;
  const fs::path root(root_);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    const auto time = it->last_write_time(e);
    if (e) continue;
    const auto size = it->file_size(e);
    if (e) continue;
    // Root-relative with '/' separators, the same form the inotify side returns.
    into[it->path().lexically_relative(root).generic_string()] = {time.time_since_epoch().count(), size};
  }
}

// Every file's time and size against the last scan's, at most once per interval.
std::vector<std::string> FileWatcher::PollTimes() {
  const auto now = std::chrono::steady_clock::now();
  // A call that comes too early loses nothing: seen_ stays as it was, so the change shows in the
  // next scan. With 0.25 s, calls every 16 ms scan about every 16th time.
  if (now - lastScan_ < interval_) return {};
  lastScan_ = now;
  std::map<std::string, std::pair<int64_t, uintmax_t>> current;
  Scan(current);
  std::vector<std::string> out;
  for (const auto& [path, stamp] : current) {
    auto was = seen_.find(path);
    // Any difference counts, not just a newer time, so a file replaced by an older copy is
    // reported. Deleted files are not in `current` and go unreported.
    if (was == seen_.end() || was->second != stamp) out.push_back(path);
  }
  seen_ = std::move(current);
  return out;  // map order: already sorted and unique
}

}  // namespace eng
