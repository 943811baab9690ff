// The file watcher, by inotify and by polling: files written, moved in and
// brought by a new folder are reported once, relative and sorted; untouched
// files never.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/FileWatcher.hpp"

namespace fs = std::filesystem;
using eng::FileWatcher;

namespace {

class FileWatcherTest : public ::testing::TestWithParam<FileWatcher::Method> {
 protected:
  fs::path root = fs::temp_directory_path() / ("cg_file_watcher_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(root / "materials");
    Write("materials/a.mat.json", "{}");
    Write("untouched.txt", "x");
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  // The polling watcher scans at every call (no interval), so no test waits.
  FileWatcher Make() { return FileWatcher(root.string(), GetParam(), 0); }
};

TEST_P(FileWatcherTest, ReportsWrittenMovedAndNewFilesOnce) {
  FileWatcher w = Make();
  const std::string method = w.method();
  if (method == "none" || (GetParam() == FileWatcher::Method::Best && method != "inotify"))
    GTEST_SKIP() << "this platform watches by " << method;
  EXPECT_EQ(w.Poll(), std::vector<std::string>{});
  Write("materials/a.mat.json", "{\"shader\": \"x\"}");
  Write("materials/a.mat.json", "{\"shader\": \"xy\"}");  // twice: once reported
  Write("b.png", "png");
  EXPECT_EQ(w.Poll(), (std::vector<std::string>{"b.png", "materials/a.mat.json"}));
  EXPECT_EQ(w.Poll(), std::vector<std::string>{}) << "nothing new";
  // An editor's save: a temporary moved over the file.
  Write("c.tmp", "new content");
  fs::rename(root / "c.tmp", root / "materials/a.mat.json");
  // A folder made with a file in it, and one moved in whole.
  fs::create_directories(root / "templates/deep");
  Write("templates/deep/t.json", "{}");
  fs::create_directories(root.string() + "-outside/moved");
  std::ofstream(root.string() + "-outside/moved/m.json") << "{}";
  fs::rename(root.string() + "-outside/moved", root / "moved");
  fs::remove_all(root.string() + "-outside");
  const auto got = w.Poll();
  for (const char* want : {"materials/a.mat.json", "moved/m.json", "templates/deep/t.json"})
    EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want;
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(std::find(got.begin(), got.end(), "untouched.txt"), got.end());
  // Files in the new folders are watched from now on.
  Write("templates/deep/t.json", "{\"name\": 1}");
  EXPECT_EQ(w.Poll(), std::vector<std::string>{"templates/deep/t.json"});
}

TEST(FileWatcher, NoneReportsNothing) {
  const fs::path root = fs::temp_directory_path();
  FileWatcher w(root.string(), FileWatcher::Method::None);
  EXPECT_STREQ(w.method(), "none");
  EXPECT_TRUE(w.Poll().empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, FileWatcherTest,
                         ::testing::Values(FileWatcher::Method::Best, FileWatcher::Method::Polling),
                         [](const auto& info) { return info.param == FileWatcher::Method::Best ? "Inotify" : "Polling"; });

}  // namespace
