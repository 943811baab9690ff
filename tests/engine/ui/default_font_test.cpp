// The default font is an asset: it is read from the assets folder in use
// (the same file on every platform, the browser's too), and a folder without
// it is one error naming the path, not a read from elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/assets/AssetDatabase.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/ui/Font.hpp"

namespace fs = std::filesystem;
using namespace eng;

namespace {

TEST(DefaultFont, ComesFromTheAssetsFolderInUse) {
  const std::string shipped = AssetDatabase::DefaultRoot() + "/" + Font::kDefaultPath;
  ASSERT_TRUE(fs::is_regular_file(shipped)) << shipped;
  const fs::path dir = fs::temp_directory_path() / ("cg_default_font_" + std::to_string(::getpid()));
  fs::create_directories(dir / "fonts");
  {
    Engine e;
    e.assets().setRoot(dir.string());
    LogCapture log;
    EXPECT_EQ(Font::Default(), nullptr);
    EXPECT_EQ(Font::Default(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error, Font::kDefaultPath), 1) << "once per engine";
  }
  fs::copy_file(shipped, dir / Font::kDefaultPath);
  {
    Engine e;
    e.assets().setRoot(dir.string());
    Font* f = Font::Default();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fileName(), (dir / Font::kDefaultPath).string());
    EXPECT_EQ(f->data().size(), fs::file_size(shipped));
  }
  fs::remove_all(dir);
}

}  // namespace
