// scripts/new-game: which names and folders it refuses, and the project it
// makes (the build against the installed package is scripts/test-package's).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/app/InProcessRun.hpp"

namespace fs = std::filesystem;

namespace {

struct Made {
  int code;
  std::string out;
};

// Runs the script through the shell and waits for it, so the files it makes are there when this
// returns. The name and folder stand in single quotes: an empty name, spaces or a semicolon arrive
// as one argument, but a single quote inside either would break the command.
Made RunNewGame(const std::string& name, const fs::path& dir) {
  // The .txt ending keeps this file beside the fixture's folder, not in it, so it never counts as
  // something the script made.
  const fs::path log = fs::temp_directory_path() / ("cg_new_game_" + std::to_string(::getpid()) + ".txt");
  const std::string cmd = "python3 '" + (fs::path(CG_SOURCE_DIR) / "scripts/new-game").string() + "' '" + name +
                          "' '" + dir.string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  // system returns a wait status, not the exit code; a run that did not exit normally becomes -1,
  // which matches no expected code.
  Made m{WIFEXITED(status) ? WEXITSTATUS(status) : -1, apptest::ReadText(log)};
  fs::remove(log);
  return m;
}

class NewGame : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("cg_new_game_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(NewGame, RefusesANameOutsideLettersDigitsDashAndUnderscore) {
  // Some names use allowed characters and still fail: a lone dash, and 65 letters for their
  // length. The accented letter is two UTF-8 bytes.
  for (const std::string& name : std::vector<std::string>{"", "two words", "../up", "a/b", "semi;colon", "caf\xc3\xa9", "-", std::string(65, 'a')}) {
    SCOPED_TRACE(name);
    Made m = RunNewGame(name, root_ / "game");
    EXPECT_EQ(m.code, 2) << m.out;
    EXPECT_NE(m.out.find("new-game: bad NAME"), std::string::npos) << m.out;
    EXPECT_FALSE(fs::exists(root_ / "game")) << "nothing is made";
  }
}

TEST_F(NewGame, RefusesAFolderThatHoldsSomethingOrIsAFile) {
  fs::create_directories(root_ / "full");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // script looks.
  std::ofstream(root_ / "full/keep.txt") << "mine\n";
  std::ofstream(root_ / "file") << "not a folder\n";
  for (const char* dir : {"full", "file"}) {
    SCOPED_TRACE(dir);
    Made m = RunNewGame("game", root_ / dir);
    EXPECT_EQ(m.code, 2) << m.out;
    EXPECT_NE(m.out.find(std::string("new-game: '") + (root_ / dir).string() + "'"), std::string::npos) << m.out;
  }
  EXPECT_EQ(apptest::ReadText(root_ / "full/keep.txt"), "mine\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "full"), {}), 1) << "nothing added";
}

TEST_F(NewGame, MakesAProjectWhoseFirstSceneGreetsByName) {
  fs::create_directories(root_ / "empty");  // an empty folder is taken
  for (const char* name : {"my-game_2", "Z"}) {
    SCOPED_TRACE(name);
    // Z goes into the folder that already exists, the other name into a path whose parent is
    // missing too. They need separate folders, since one that holds a project would be refused.
    const fs::path dir = name[0] == 'Z' ? root_ / "empty" : root_ / "new/deeper";
    Made m = RunNewGame(name, dir);
    ASSERT_EQ(m.code, 0) << m.out;
    for (const char* f : {"CMakeLists.txt", "README.md", "src/main.cpp", "src/Spinner.cpp", "assets/project.json"})
      EXPECT_TRUE(fs::exists(dir / f)) << f;
    const auto project = nlohmann::json::parse(apptest::ReadText(dir / "assets/project.json"));
    EXPECT_EQ(project["buildList"][0], "scenes/main.scene.json");
    auto scene = nlohmann::json::parse(apptest::ReadText(dir / "assets/scenes/main.scene.json"));
    // The pointer leads into scene, which must outlive it.
    nlohmann::json* label = apptest::FindObject(scene["objects"], "Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["components"][1]["text"], std::string("Hello from ") + name);
    EXPECT_NE(apptest::ReadText(dir / "CMakeLists.txt").find(std::string("colorgame_game(") + name + " ASSETS"),
              std::string::npos);
    const std::string readme = apptest::ReadText(dir / "README.md");
    EXPECT_NE(readme.find("cmake --build build"), std::string::npos);
    // The newline pins the end of the name: for Z the line must end in build/Z, so a longer name
    // does not pass.
    EXPECT_NE(readme.find(std::string("build/") + name + "\n"), std::string::npos) << readme;
  }
}

}  // namespace
