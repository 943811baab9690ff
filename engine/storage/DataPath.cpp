/*
 * Picks the folder for an application's user data: an override if one is set, else a path built
 * from the environment. The environment is read on each call, while the override is shared state
 * behind a mutex.
 */
#include "engine/storage/DataPath.hpp"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace eng {
namespace {

std::mutex overrideMutex;
std::optional<std::string> overrideFolder;

std::string WithoutTrailingSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// A separator or a dot name would let the result point outside the base folder.
bool IsPlainName(std::string_view app) {
  if (app.empty() || app == "." || app == "..") return false;
  for (char c : app)
    if (c == '/' || c == '\0') return false;
  return true;
}

}  // namespace

Result<std::string> ResolveUserDataFolder(std::string_view app, const char* xdgDataHome, const char* home) {
  if (!IsPlainName(app))
    return Error{EINVAL, "the application name \"" + std::string(app) + "\" is not a plain folder name"};
  // Relative values are to be ignored, as the base-directory convention says.
  if (xdgDataHome && xdgDataHome[0] == '/') return WithoutTrailingSlashes(xdgDataHome) + "/" + std::string(app);
  if (home && home[0] == '/') {
    std::string base = WithoutTrailingSlashes(home);
    // With HOME set to "/", keeping the slash would give "//.local/share/".
    if (base == "/") base.clear();
    return base + "/.local/share/" + std::string(app);
  }
  return Error{ENOENT, "no user data folder: neither XDG_DATA_HOME nor HOME is an absolute path"};
}

Result<std::string> UserDataFolder(std::string_view app) {
  {
    std::lock_guard lock(overrideMutex);
    // Returned by value, so the caller's copy stays valid when the override changes later. It
    // stands for the complete folder, so `app` is not appended.
    if (overrideFolder) return *overrideFolder;
  }
  return ResolveUserDataFolder(app, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

void SetUserDataFolderOverride(std::optional<std::string> folder) {
  std::lock_guard lock(overrideMutex);
  overrideFolder = folder ? std::optional(WithoutTrailingSlashes(*folder)) : std::nullopt;
}

}  // namespace eng
