#pragma once
// Reading whole files that come from outside (assets, preferences, saves).
// Every such read goes through ReadRegularFile so that a FIFO, a device or a
// folder in place of a file is refused before anything waits on it.
#include <cstddef>
#include <optional>
#include <string>

namespace eng {

struct FileReadFailure {
  int code = 0;      // errno-style: ENOENT, EFBIG, EINVAL (not a regular file), ...
  std::string text;  // "cannot read PATH: why"
};

// The whole file, or nullopt with `failure` filled in. Files larger than
// `maxBytes` fail with EFBIG.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes,
                                           FileReadFailure* failure = nullptr);

// What kind of file `mode` (st_mode) is, for messages: "a folder", "a FIFO", ...
const char* FileKindName(unsigned mode);

}  // namespace eng
