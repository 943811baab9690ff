/*
 * Reads one whole regular file into a string through POSIX calls, up to a byte limit set by the
 * caller. The path is opened once, and type and size are then checked on the open descriptor, so
 * the file that was checked is the file that is read even if the path is replaced meanwhile. After
 * a successful open, each way out closes the descriptor before returning.
 */
#include "engine/assets/FileRead.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace eng {

const char* FileKindName(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a regular file";
  return "not a regular file";
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes, FileReadFailure* failure) {
  auto fail = [&](int code, const std::string& why) -> std::optional<std::string> {
    if (failure) *failure = {code, "cannot read " + path + ": " + why};
    return std::nullopt;
  };
  auto sysFail = [&](int code) { return fail(code, std::generic_category().message(code)); };
  int fd;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return sysFail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so the code is saved first.
    int err = errno;
    ::close(fd);
    return sysFail(err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL,
                std::string("it is ") + FileKindName(st.st_mode) + ", not a regular file");
  }
  // Refuses a large file early by its reported size; the read loop checks again because a file can
  // report 0 and still deliver bytes.
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail(EFBIG, "more than " + std::to_string(maxBytes) + " bytes");
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  // Read to end of file rather than trusting the size: the file may grow.
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return sysFail(err);
    }
    if (n == 0) break;
    // Checked before appending, so out never passes the limit: with maxBytes 10, ten bytes are
    // accepted and an eleventh fails.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      return fail(EFBIG, "more than " + std::to_string(maxBytes) + " bytes");
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace eng
