#pragma once
// A FileSystem for tests: forwards to a real one over a folder and can
//  - make the k-th operation fail with a chosen errno,
//  - run out of space (a write past the limit writes what fits, then ENOSPC),
//  - show the folder as a power loss would leave it: a file keeps only what
//    was flushed (Sync), and names created, renamed or removed since the last
//    SyncFolder of their folder may be undone.
// Folders themselves are treated as durable once created.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/FileSystem.hpp"

namespace eng {

class FaultyFileSystem final : public FileSystem {
 public:
  // Files already under `root` count as durable as they are.
  explicit FaultyFileSystem(std::string root, FileSystem& inner = RealFileSystem());

  // The `k`-th counted operation from now (1-based) fails with `err` and does
  // nothing; k = 0 switches this off. Every operation except Exists counts.
  void FailOperation(int k, int err);
  // Bytes that writes may still add in total; nullopt for no limit.
  void SetFreeSpace(std::optional<std::size_t> bytes);
  // Counted operations since construction or the last FailOperation call.
  int operationCount() const { return count_; }

  enum class UnflushedNames {
    Lost,  // names not yet made durable by SyncFolder are as before
    Kept,  // every name change reached the disk, file contents did not
  };
  // Path (relative to root) -> content, as a power loss now would leave it.
  std::map<std::string, std::string> StateAfterPowerLoss(UnflushedNames names) const;
  // Rewrites the real folder to that state and starts tracking afresh.
  void SimulatePowerLoss(UnflushedNames names);

  Result<Handle> CreateExclusive(const std::string& path) override;
  Status WriteAll(Handle file, std::string_view bytes) override;
  Status Sync(Handle file) override;
  Status Close(Handle file) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status SyncFolder(const std::string& folder) override;
  Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) override;
  Status Remove(const std::string& path) override;
  Status MakeFolders(const std::string& folder) override;
  bool Exists(const std::string& path) override;

 private:
  struct Node {
    std::string written;  // what the page cache holds
    std::string flushed;  // what is on disk
  };
  // Counts the operation; an error when it is the one chosen to fail.
  std::optional<Error> Tick(std::string_view what);
  std::optional<std::string> Tracked(const std::string& path) const;  // relative key
  void Seed();

  std::string root_;
  FileSystem& inner_;
  int count_ = 0;
  int failAt_ = 0;
  int failErr_ = 0;
  std::optional<std::size_t> freeSpace_;
  std::vector<Node> nodes_;
  std::map<std::string, std::size_t> liveNames_;
  std::map<std::string, std::size_t> durableNames_;
  std::map<Handle, std::size_t> open_;
};

}  // namespace eng
