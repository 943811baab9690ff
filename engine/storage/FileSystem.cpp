/*
 * Carries out the storage file operations directly on POSIX calls and reports failures as an Error
 * holding an error code and a text that says what was attempted. The path helpers work on the
 * string alone, and MakeFolders climbs with ParentFolder to create missing levels from the top
 * down. No state is kept between calls, so one shared instance is enough. Replacing a file durably
 * depends on the caller's order: write, Sync and Close the new file, Rename it over the old one,
 * then SyncFolder the folder.
 */
#include "engine/storage/FileSystem.hpp"

#include "engine/assets/FileRead.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace eng {

Error SystemError(int err, std::string what) {
  what += ": ";
  what += std::generic_category().message(err);
  return Error{err, std::move(what)};
}

// Trailing slashes go first so that "saves/" and "saves" share the parent "."; the second loop
// drops doubled separators, so "a//b" gives "a". "/" and "." are their own parents, which is what
// ends the climb in MakeFolders.
std::string ParentFolder(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  auto parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  return std::string(parent);
}

std::string BaseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // For "/" alone the result is empty: the one slash left is a separator with nothing after it.
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  Result<Handle> CreateExclusive(const std::string& path) override {
    int fd;
    // O_EXCL makes the existence check and the creation one step, so two callers cannot both
    // create the same path.
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return SystemError(errno, "cannot create " + path);
    return fd;
  }

  Status WriteAll(Handle file, std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = ::write(file, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return SystemError(errno, "cannot write");
      }
      // A write that accepts nothing without an error would keep this loop going for ever, so it
      // is reported as an I/O error.
      if (n == 0) return SystemError(EIO, "cannot write");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }

  Status Sync(Handle file) override {
    // No retry on EINTR: after a failed fsync the kernel may have dropped the
    // dirty pages, so a second call could report success for lost data.
    if (::fsync(file) != 0) return SystemError(errno, "cannot flush to disk");
    return {};
  }

  Status Close(Handle file) override {
    // Linux releases the descriptor even when close fails, so never retry.
    if (::close(file) != 0 && errno != EINTR) return SystemError(errno, "cannot close");
    return {};
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return SystemError(errno, "cannot rename " + from + " to " + to);
    return {};
  }

  Status SyncFolder(const std::string& folder) override {
    int fd;
    do fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return SystemError(errno, "cannot open folder " + folder);
    int rc = ::fsync(fd);
    // close() may overwrite errno, so the code left by fsync is kept first.
    int err = errno;
    ::close(fd);
    if (rc != 0) return SystemError(err, "cannot flush folder " + folder);
#ifdef __EMSCRIPTEN__
    // In the browser the folder lives in memory over IndexedDB: flushing it
    // is handing it to the page to persist (app/web/shell.js).
    EM_ASM({ if (Module.cgPersist) Module.cgPersist(); });
#endif
    return {};
  }

  Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) override {
    FileReadFailure why;
    if (auto bytes = ReadRegularFile(path, maxBytes, &why)) return std::move(*bytes);
    return Error{why.code, std::move(why.text)};
  }

  Status Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return SystemError(errno, "cannot remove " + path);
    return {};
  }

  Status MakeFolders(const std::string& folder) override {
    if (folder.empty()) return SystemError(ENOENT, "cannot create folder \"\"");
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return {};
      return SystemError(ENOTDIR, "cannot create folder " + folder);
    }
    std::string parent = ParentFolder(folder);
    if (parent != folder) {
      if (auto s = MakeFolders(parent); !s) return s;
    }
    if (::mkdir(folder.c_str(), 0700) != 0) {
      // Something else may have created the path since the stat above; that counts as success only
      // if it is a folder.
      if (errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
      return SystemError(errno, "cannot create folder " + folder);
    }
    // A new folder survives a power loss only once its parent's entry is on disk.
    return SyncFolder(parent);
  }

  bool Exists(const std::string& path) override {
    struct stat st {};
    // lstat does not follow links, so a dangling symlink counts as existing, just as it does for
    // O_EXCL in CreateExclusive.
    return ::lstat(path.c_str(), &st) == 0;
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace eng
