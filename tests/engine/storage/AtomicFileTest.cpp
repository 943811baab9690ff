/*
 * Checks that replacing a file leaves either the complete old content or the complete new content,
 * whatever goes wrong on the way. The fixture puts a known old file in a scratch folder; a test
 * then runs the writer on the real file system or on one that injects errors, a full disk or a
 * power loss, and reads the folder back directly. Listing the folder matters as much as reading
 * the target, since a leftover temporary file shows up only there. Two incomplete writers check
 * the power-loss model itself.
 */
#include "engine/storage/AtomicFile.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "engine/storage/FaultyFileSystem.hpp"
#include "tests/engine/storage/TestFiles.hpp"

namespace {
using eng::FaultyFileSystem;
using storage_test::Ok;
using storage_test::ReadBytes;
using storage_test::TempFolder;
using storage_test::WriteBytes;
using Names = FaultyFileSystem::UnflushedNames;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(target, oldContent); }

  // Must stay above target, whose initialiser uses it: members are built in declaration order.
  TempFolder dir;
  const std::string target = dir / "save.bin";
  const std::string oldContent = "old content, complete";
  // 5022 bytes against 21 in the old file, so a partial write cannot pass for either content.
  const std::string newContent = std::string(5000, 'n') + " new content, complete";
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(Ok(eng::WriteFileAtomic(eng::RealFileSystem(), target, newContent)));
  EXPECT_EQ(ReadBytes(target), newContent);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"save.bin"});
}

// Every step of the replacement is made to fail in turn: the old file must
// stay byte-identical and the temporary file must go, except when the only
// step left is the folder flush, where the complete new file is in place.
TEST_F(AtomicFileTest, AFailureAtAnyStepKeepsTheOldFileAndCleansUp) {
  FaultyFileSystem fs(dir.path());
  int failures = 0;
  // No upper bound here: the loop ends at the first k beyond the number of operations in a full
  // run. With six steps that is k = 7.
  for (int k = 1;; ++k) {
    // Needed in each round, because a failed folder flush leaves the new content in place.
    WriteBytes(target, oldContent);
    fs.FailOperation(k, EIO);
    auto result = eng::WriteFileAtomic(fs, target, newContent);
    if (fs.operationCount() < k) {  // the run finished before reaching step k
      ASSERT_TRUE(Ok(result));
      EXPECT_EQ(ReadBytes(target), newContent);
      break;
    }
    ++failures;
    SCOPED_TRACE("failing operation " + std::to_string(k));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, EIO);
    EXPECT_NE(result.error().text.find(target), std::string::npos) << result.error().text;
    EXPECT_NE(result.error().text.find("injected failure"), std::string::npos) << result.error().text;
    const std::string now = ReadBytes(target);
    if (now != oldContent) {
      EXPECT_EQ(now, newContent);
      EXPECT_NE(result.error().text.find("flushing the folder"), std::string::npos) << result.error().text;
    }
    EXPECT_EQ(dir.Names(), std::set<std::string>{"save.bin"});
  }
  // Pins the number of steps. A writer that dropped one of its flushes would still pass the checks
  // in the loop, but not this one.
  EXPECT_EQ(failures, 6);  // create, write, sync, close, rename, folder sync
}

TEST_F(AtomicFileTest, AFullDiskKeepsTheOldFile) {
  // From no room at all to one byte short: the sizes are 0, 1, 2511 and 5021 for 5022 bytes, so
  // the write stops at the start, in the middle and just before the end.
  for (std::size_t space : {std::size_t{0}, std::size_t{1}, newContent.size() / 2, newContent.size() - 1}) {
    SCOPED_TRACE("free space " + std::to_string(space));
    FaultyFileSystem fs(dir.path());
    fs.SetFreeSpace(space);
    auto result = eng::WriteFileAtomic(fs, target, newContent);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOSPC);
    EXPECT_NE(result.error().text.find("No space left on device"), std::string::npos) << result.error().text;
    EXPECT_EQ(ReadBytes(target), oldContent);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"save.bin"});
  }
}

TEST_F(AtomicFileTest, FailsWithoutCreatingAnythingWhenTheFolderIsMissing) {
  // The writer does not create missing parent folders; it reports ENOENT and leaves the
  // neighbouring file alone.
  auto result = eng::WriteFileAtomic(eng::RealFileSystem(), dir / "absent/save.bin", newContent);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, ENOENT);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"save.bin"});
}

// Writers that skip a flush, to show that the power-loss model catches them.
eng::Status SkipsFileFlush(eng::FileSystem& fs, const std::string& path, std::string_view bytes) {
  auto f = fs.CreateExclusive(path + ".tmp");
  if (!f) return f.error();
  if (auto s = fs.WriteAll(f.value(), bytes); !s) return s;
  if (auto s = fs.Close(f.value()); !s) return s;
  // The rename happens while the bytes are still unflushed, and the folder flush that follows
  // makes the new name durable. A power loss then leaves an empty file under the target name.
  if (auto s = fs.Rename(path + ".tmp", path); !s) return s;
  return fs.SyncFolder(eng::ParentFolder(path));
}

eng::Status SkipsFolderFlush(eng::FileSystem& fs, const std::string& path, std::string_view bytes) {
  auto f = fs.CreateExclusive(path + ".tmp");
  if (!f) return f.error();
  if (auto s = fs.WriteAll(f.value(), bytes); !s) return s;
  if (auto s = fs.Sync(f.value()); !s) return s;
  if (auto s = fs.Close(f.value()); !s) return s;
  // The content is durable but the new name is not. If the loss undoes the rename, the target is
  // the old file again, still complete.
  return fs.Rename(path + ".tmp", path);
}

TEST_F(AtomicFileTest, PowerLossAfterAReturnedWriteKeepsItOnlyForTheFlushingWriter) {
  using Writer = eng::Status (*)(eng::FileSystem&, const std::string&, std::string_view);
  struct Case {
    const char* name;
    Writer writer;
    // Whether renames that no folder flush has covered survive the loss. A real disk may do
    // either, so each writer runs with both.
    Names names;
    enum { New, Old, Empty } after;
  };
  const Case cases[] = {
      {"atomic writer, renames lost", eng::WriteFileAtomic, Names::Lost, Case::New},
      {"atomic writer, renames kept", eng::WriteFileAtomic, Names::Kept, Case::New},
      {"no file flush, renames kept", SkipsFileFlush, Names::Kept, Case::Empty},
      {"no file flush, renames lost", SkipsFileFlush, Names::Lost, Case::Empty},
      {"no folder flush, renames lost", SkipsFolderFlush, Names::Lost, Case::Old},
      {"no folder flush, renames kept", SkipsFolderFlush, Names::Kept, Case::New},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(target, oldContent);
    // A new instance per case, so that no unflushed state carries over from the writer before.
    FaultyFileSystem fs(dir.path());
    ASSERT_TRUE(Ok(c.writer(fs, target, newContent)));
    ASSERT_EQ(ReadBytes(target), newContent);  // before the loss all look fine
    fs.SimulatePowerLoss(c.names);
    const std::string expected = c.after == Case::New ? newContent : c.after == Case::Old ? oldContent : "";
    EXPECT_EQ(ReadBytes(target), expected);
  }
}

}  // namespace
