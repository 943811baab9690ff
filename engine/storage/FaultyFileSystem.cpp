/*
 * Passes file operations to another file system while injecting errors, limiting free space and
 * modelling what a power loss would leave. File contents are nodes holding written and flushed
 * bytes. Two name tables point to them by index: the live one follows creates, renames and
 * removals at once, and the durable one catches up when a folder is synced. A simulated power loss
 * rebuilds the tracked folder from flushed bytes and the chosen table, then reads it back as the
 * new starting state.
 */
#include "engine/storage/FaultyFileSystem.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

FaultyFileSystem::FaultyFileSystem(std::string root, FileSystem& inner)
    : root_(fs::path(root).lexically_normal().string()), inner_(inner) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  Seed();
}

// Files already on disk count as fully flushed, in content and in name. Nodes are removed nowhere
// else, so the indexes in the tables stay valid between calls.
void FaultyFileSystem::Seed() {
  nodes_.clear();
  liveNames_.clear();
  durableNames_.clear();
  open_.clear();
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string key = fs::relative(it->path(), root_).string();
    nodes_.push_back({content, content});
    liveNames_[key] = durableNames_[key] = nodes_.size() - 1;
  }
}

// Counting restarts, so k = 1 fails the next counted operation. The count then moves past k, so
// the failure happens once; k of 0 or less turns it off.
void FaultyFileSystem::FailOperation(int k, int err) {
  count_ = 0;
  failAt_ = k;
  failErr_ = err;
}

void FaultyFileSystem::SetFreeSpace(std::optional<std::size_t> bytes) { freeSpace_ = bytes; }

// Operations call this before touching the inner file system, so an injected failure leaves the
// disk as it was. Close is the exception.
std::optional<Error> FaultyFileSystem::Tick(std::string_view what) {
  ++count_;
  if (failAt_ > 0 && count_ == failAt_) {
    return SystemError(failErr_, "injected failure of operation " + std::to_string(count_) + " (" +
                                     std::string(what) + ")");
  }
  return std::nullopt;
}

std::optional<std::string> FaultyFileSystem::Tracked(const std::string& path) const {
  std::string p = fs::path(path).lexically_normal().string();
  // The slash test keeps out neighbours that merely start alike: with root "/a/b", "/a/b/c.txt"
  // gives "c.txt" and "/a/bcd/e" gives nothing. The root itself is not tracked either.
  if (p.size() <= root_.size() + 1 || p.compare(0, root_.size(), root_) != 0 || p[root_.size()] != '/')
    return std::nullopt;
  return p.substr(root_.size() + 1);
}

Result<FileSystem::Handle> FaultyFileSystem::CreateExclusive(const std::string& path) {
  if (auto e = Tick("create " + path)) return *e;
  auto r = inner_.CreateExclusive(path);
  if (r) {
    // The new name goes into the live table alone; it becomes durable when its folder is synced.
    nodes_.push_back({});
    open_[r.value()] = nodes_.size() - 1;
    if (auto key = Tracked(path)) liveNames_[*key] = nodes_.size() - 1;
  }
  return r;
}

Status FaultyFileSystem::WriteAll(Handle file, std::string_view bytes) {
  if (auto e = Tick("write")) return *e;
  std::string_view fits = bytes;
  // Behaves like a disk filling up midway: 10 bytes with 4 free write and record 4, leave 0 free,
  // and then report ENOSPC.
  if (freeSpace_ && bytes.size() > *freeSpace_) fits = bytes.substr(0, *freeSpace_);
  auto s = inner_.WriteAll(file, fits);
  if (!s) return s;
  if (auto it = open_.find(file); it != open_.end()) nodes_[it->second].written.append(fits);
  if (freeSpace_) *freeSpace_ -= fits.size();
  if (fits.size() < bytes.size()) return SystemError(ENOSPC, "cannot write");
  return {};
}

Status FaultyFileSystem::Sync(Handle file) {
  if (auto e = Tick("sync")) return *e;
  auto s = inner_.Sync(file);
  if (s) {
    // Flushing covers everything written so far, not just the last write.
    if (auto it = open_.find(file); it != open_.end()) nodes_[it->second].flushed = nodes_[it->second].written;
  }
  return s;
}

Status FaultyFileSystem::Close(Handle file) {
  if (auto e = Tick("close")) {
    // A failing close still releases the descriptor.
    (void)inner_.Close(file);
    open_.erase(file);
    return *e;
  }
  open_.erase(file);
  return inner_.Close(file);
}

Status FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (auto e = Tick("rename " + from)) return *e;
  auto s = inner_.Rename(from, to);
  if (!s) return s;
  auto src = Tracked(from), dst = Tracked(to);
  // The durable table is left alone, so until the folder is synced a power loss can still bring
  // back the target's old content.
  if (src) {
    auto it = liveNames_.find(*src);
    if (it != liveNames_.end()) {
      if (dst) liveNames_[*dst] = it->second;
      liveNames_.erase(*src);
    }
  } else if (dst) {
    liveNames_.erase(*dst);  // content from outside the tracked folder: unknown
  }
  return s;
}

Status FaultyFileSystem::SyncFolder(const std::string& folder) {
  if (auto e = Tick("sync folder " + folder)) return *e;
  auto s = inner_.SyncFolder(folder);
  if (!s) return s;
  std::string f = fs::path(folder).lexically_normal().string();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  // An empty key stands for the root, matching the empty parent path of a top-level name such as
  // "a.txt".
  std::string key;
  if (f != root_) {
    auto k = Tracked(f);
    if (!k) return s;
    key = *k;
  }
  auto inFolder = [&](const std::string& name) {
    return fs::path(name).parent_path().string() == key;
  };
  // Durable names of this folder are dropped before the live ones are copied in; otherwise files
  // removed or renamed away would come back after a power loss. Names in subfolders are not
  // touched, as they need a sync of their own.
  for (auto it = durableNames_.begin(); it != durableNames_.end();)
    it = inFolder(it->first) ? durableNames_.erase(it) : std::next(it);
  for (auto& [name, node] : liveNames_)
    if (inFolder(name)) durableNames_[name] = node;
  return s;
}

Result<std::string> FaultyFileSystem::ReadFile(const std::string& path, std::size_t maxBytes) {
  if (auto e = Tick("read " + path)) return *e;
  return inner_.ReadFile(path, maxBytes);
}

Status FaultyFileSystem::Remove(const std::string& path) {
  if (auto e = Tick("remove " + path)) return *e;
  auto s = inner_.Remove(path);
  if (s) {
    if (auto key = Tracked(path)) liveNames_.erase(*key);
  }
  return s;
}

Status FaultyFileSystem::MakeFolders(const std::string& folder) {
  if (auto e = Tick("make folders " + folder)) return *e;
  return inner_.MakeFolders(folder);
}

bool FaultyFileSystem::Exists(const std::string& path) { return inner_.Exists(path); }

// Contents come from the flushed bytes with either table, so a file whose name survived but which
// was never synced comes back empty.
std::map<std::string, std::string> FaultyFileSystem::StateAfterPowerLoss(UnflushedNames names) const {
  const auto& table = names == UnflushedNames::Lost ? durableNames_ : liveNames_;
  std::map<std::string, std::string> out;
  for (auto& [name, node] : table) out[name] = nodes_[node].flushed;
  return out;
}

void FaultyFileSystem::SimulatePowerLoss(UnflushedNames names) {
  // Worked out first, because Seed below clears the tables it is read from.
  auto state = StateAfterPowerLoss(names);
  for (auto& [file, node] : open_) (void)inner_.Close(file);
  open_.clear();
  std::error_code ec;
  // Paths are collected before removing, so that the directory is not changed under the iterator.
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  for (auto& f : files) fs::remove(f, ec);
  for (auto& [name, content] : state) {
    std::ofstream out(fs::path(root_) / name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  // What survived now counts as flushed. The planned failure, its count and the free space carry
  // on unchanged.
  Seed();
}

}  // namespace eng
