/*
 * Checks how the per-user data folder is chosen from an application name and two base directories,
 * and that an override takes the place of that choice.
 */
#include "engine/storage/DataPath.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DataPath, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* app;
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: an error
  };
  // An absolute xdg wins; unset, empty or relative, it gives way to home, which must be absolute
  // too. Trailing slashes are dropped. The app name must be a single folder name, so ".." and
  // "a/b" fail even with a good base.
  const Case cases[] = {
      {"game", "/data", "/home/u", "/data/game"},
      {"game", "/data/", "/home/u", "/data/game"},
      {"game", nullptr, "/home/u", "/home/u/.local/share/game"},
      {"game", "", "/home/u/", "/home/u/.local/share/game"},
      {"game", "relative/dir", "/home/u", "/home/u/.local/share/game"},  // relative values are ignored
      {"game", nullptr, "/", "/.local/share/game"},
      {"game", nullptr, nullptr, nullptr},
      {"game", "relative", "also-relative", nullptr},
      {"", "/data", "/home/u", nullptr},
      {"..", "/data", "/home/u", nullptr},
      {"a/b", "/data", "/home/u", nullptr},
  };
  for (const auto& c : cases) {
    // Building a std::string from a null pointer is undefined, so unset values are printed as
    // text.
    SCOPED_TRACE(std::string("app=") + c.app + " xdg=" + (c.xdg ? c.xdg : "(unset)") +
                 " home=" + (c.home ? c.home : "(unset)"));
    auto r = eng::ResolveUserDataFolder(c.app, c.xdg, c.home);
    if (c.expected) {
      ASSERT_TRUE(r) << r.error().text;
      EXPECT_EQ(r.value(), c.expected);
    } else {
      ASSERT_FALSE(r);
      EXPECT_FALSE(r.error().text.empty());
    }
  }
}

TEST(DataPath, TheOverrideReplacesTheWholeFolder) {
  eng::SetUserDataFolderOverride("/tmp/test-data/");
  auto r = eng::UserDataFolder("game");
  // The override outlives the test, so it is cleared before the assertions: a failing ASSERT
  // returns at once and would leave it set.
  eng::SetUserDataFolderOverride(std::nullopt);
  ASSERT_TRUE(r);
  // The app name is not appended to an override.
  EXPECT_EQ(r.value(), "/tmp/test-data");
}

}  // namespace
