#pragma once
// The file operations the storage writers need, behind an interface so that
// tests can make any one of them fail or model a power loss
// (FaultyFileSystem). Paths are plain strings; nothing here throws.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/storage/Result.hpp"

namespace eng {

class FileSystem {
 public:
  using Handle = int;

  virtual ~FileSystem() = default;

  // A new, empty file opened for writing; fails with EEXIST if `path` exists.
  virtual Result<Handle> CreateExclusive(const std::string& path) = 0;
  // Writes every byte or fails; a failed write may have written a prefix.
  virtual Status WriteAll(Handle file, std::string_view bytes) = 0;
  virtual Status Sync(Handle file) = 0;
  // Releases the handle even when it reports an error.
  virtual Status Close(Handle file) = 0;
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Makes the folder's entries (creations, renames, removals) durable.
  virtual Status SyncFolder(const std::string& folder) = 0;
  // The whole file; fails with EFBIG when it is larger than `maxBytes`.
  virtual Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) = 0;
  virtual Status Remove(const std::string& path) = 0;
  // Like `mkdir -p`; succeeds when the folder exists already.
  virtual Status MakeFolders(const std::string& folder) = 0;
  virtual bool Exists(const std::string& path) = 0;
};

// The process-wide POSIX implementation.
FileSystem& RealFileSystem();

// The folder part of `path` ("." for a bare name), without a trailing '/'.
std::string ParentFolder(std::string_view path);
// The last component of `path`.
std::string BaseName(std::string_view path);

}  // namespace eng
