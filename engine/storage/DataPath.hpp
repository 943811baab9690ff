#pragma once
// The per-user data folder where the preferences store and save files live.
// Only the engine reads the environment for it; game code asks this module.
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/Result.hpp"

namespace eng {

// $XDG_DATA_HOME/<app> when that variable is an absolute path, else
// $HOME/.local/share/<app>; or the override when one is set. No trailing '/'.
// Fails when `app` is not a single plain folder name or neither variable helps.
Result<std::string> UserDataFolder(std::string_view app);

// The same rule with the variables given (nullptr = unset), for tests.
Result<std::string> ResolveUserDataFolder(std::string_view app, const char* xdgDataHome, const char* home);

// Replaces the whole folder (tests point it at a temporary folder); nullopt
// returns to the environment's choice.
void SetUserDataFolderOverride(std::optional<std::string> folder);

}  // namespace eng
