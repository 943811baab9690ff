#pragma once
// The files changed under a folder, asked for by the frame loop (no thread of
// its own): inotify on Linux, else the files' modification times and sizes
// compared at most every `pollSeconds`; nothing in the browser build, whose
// files never change under it.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {

class FileWatcher {
 public:
  enum class Method { Best, Polling, None };  // Best: inotify where it works, else polling
  explicit FileWatcher(std::string root, Method method = Method::Best, double pollSeconds = 0.25);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // The regular files written, created or moved in since the last call:
  // paths relative to the root with '/' separators, sorted, each once.
  std::vector<std::string> Poll();
  // "inotify", "polling" or "none", for the log.
  const char* method() const;
  const std::string& root() const { return root_; }

 private:
  void WatchTree(const std::string& rel, std::vector<std::string>* found);
  std::vector<std::string> PollInotify();
  std::vector<std::string> PollTimes();
  void Scan(std::map<std::string, std::pair<int64_t, uintmax_t>>& into) const;

  std::string root_;
  Method method_;
  int fd_ = -1;                               // inotify
  std::map<int, std::string> watchedDirs_;    // watch descriptor -> folder relative to the root
  std::map<std::string, std::pair<int64_t, uintmax_t>> seen_;  // polling: path -> (mtime, size)
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point lastScan_;
};

}  // namespace eng
