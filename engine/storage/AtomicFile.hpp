#pragma once
// Replaces a file so that, whatever happens (error, crash, power loss), the
// path holds either the complete old content or the complete new content.
#include <string>
#include <string_view>

#include "engine/storage/FileSystem.hpp"
#include "engine/storage/Result.hpp"

namespace eng {

// Writes `bytes` to a temporary file next to `path`, flushes it, renames it
// over `path` and flushes the folder. The folder must exist. On failure the
// temporary file is removed and the error names `path` and the failed step.
// One failure leaves the new content in place: when only the final folder
// flush fails, `path` already holds the complete new file, but it may not
// survive a power loss; that is still reported as an error.
Status WriteFileAtomic(FileSystem& fs, const std::string& path, std::string_view bytes);

// True for the names WriteFileAtomic gives its temporary files for `path`;
// a writer killed midway leaves one behind.
bool IsAtomicTempName(std::string_view targetBaseName, std::string_view candidateBaseName);

// Removes from `folder` the temporary files WriteFileAtomic names (for any
// target) whose writing process is gone: a writer killed midway leaves one,
// and nothing else would ever remove it. Returns how many were removed.
int RemoveStaleTemporaries(FileSystem& fs, const std::string& folder);

}  // namespace eng
