/*
 * Covers a store of int and float values kept in a checksummed text file. The usual pattern is
 * that one store sets and saves, and a second one on the same path loads, so the answers come from
 * the disk. Loading has three kinds of outcome: a missing file is an empty store, a damaged one is
 * moved aside and the store stays usable, and one that cannot be read or moved blocks saving. The
 * captured log shows that problems are reported and that normal use stays silent. Two tests call
 * the encoder and decoder directly.
 */
#include "engine/storage/PrefsStore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/runtime/Log.hpp"
#include "engine/storage/Crc32.hpp"
#include "engine/storage/FaultyFileSystem.hpp"
#include "tests/engine/storage/TestFiles.hpp"

namespace {
using eng::LogLevel;
using storage_test::Ok;
using storage_test::ReadBytes;
using storage_test::TempFolder;
using storage_test::WriteBytes;

// Floats are compared as bits because == finds a NaN unequal to itself and -0 equal to 0.
std::uint32_t Bits(float f) { return __builtin_bit_cast(std::uint32_t, f); }

class PrefsStoreTest : public ::testing::Test {
 protected:
  // The names of the copies are not fixed, so they are found by prefix; rfind with position 0
  // matches at the start of the name only.
  std::set<std::string> DamagedCopies() const {
    std::set<std::string> out;
    for (auto& n : dir.Names())
      if (n.rfind("prefs.txt.damaged-", 0) == 0) out.insert(n);
    return out;
  }
  // Saved by a real store, so the checksum is right. The space, percent sign and newline in the
  // last key make the file contain escapes. The file also stays at path, which later steps
  // overwrite or load.
  std::string ValidFile() {
    eng::PrefsStore s(path);
    s.SetInt("CurrentLevel", 12);
    s.SetFloat("PlayerMoney", 120.5f);
    s.SetInt("odd key %\n", -7);
    EXPECT_TRUE(Ok(s.Save()));
    return ReadBytes(path);
  }

  TempFolder dir;
  const std::string path = dir / "prefs.txt";
  eng::LogCapture log;
};

TEST_F(PrefsStoreTest, ValuesAndKeysRoundTripBitExactly) {
  // A key of 256 different bytes, among them zero, newline, space and percent, which a line-based
  // format has to escape.
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  const std::pair<std::string, std::int32_t> ints[] = {
      {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"", -1}, {" ", 1}, {everyByte, 42}, {"ключ", 7}};
  // Decimal text would lose the NaN payloads, and a float conversion may turn a signalling NaN
  // into a quiet one, so the file has to carry the bits themselves.
  const std::uint32_t floatBits[] = {
      0x80000000u,  // -0
      0x7f800000u,  // +inf
      0xff800000u,  // -inf
      0x7fc00001u,  // quiet NaN with payload
      0xffc12345u,  // negative NaN with payload
      0x7f800001u,  // signalling NaN
      0x00000001u,  // smallest denormal
      0x7f7fffffu,  // largest finite
      0x3f800000u,  // 1
  };
  {
    eng::PrefsStore store(path);
    for (auto& [k, v] : ints) store.SetInt(k, v);
    for (auto b : floatBits) store.SetFloat("f" + std::to_string(b), __builtin_bit_cast(float, b));
    ASSERT_TRUE(Ok(store.Save()));
    EXPECT_FALSE(store.HasUnsavedChanges());
  }
  eng::PrefsStore loaded(path);
  ASSERT_TRUE(Ok(loaded.Load()));
  for (auto& [k, v] : ints) {
    EXPECT_TRUE(loaded.HasKey(k)) << k;
    // 99 is not among the stored values, so a lost key cannot pass by returning the default. The
    // 9.0f for the floats below does the same.
    EXPECT_EQ(loaded.GetInt(k, 99), v) << k;
  }
  for (auto b : floatBits) EXPECT_EQ(Bits(loaded.GetFloat("f" + std::to_string(b), 9.0f)), b) << std::hex << b;
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PrefsStoreTest, TypesDefaultsAndDeletionsPersist) {
  {
    eng::PrefsStore store(path);
    store.SetInt("int", 5);
    store.SetFloat("float", 2.5f);
    store.SetInt("gone", 1);
    store.SetInt("retyped", 3);
    // A key holds one value of one type: setting a float replaces the int, and reading it as an
    // int then gives the default.
    store.SetFloat("retyped", 0.25f);
    store.DeleteKey("gone");
    ASSERT_TRUE(Ok(store.Save()));
  }
  eng::PrefsStore store(path);
  ASSERT_TRUE(Ok(store.Load()));
  EXPECT_EQ(store.GetInt("int", -1), 5);
  EXPECT_EQ(store.GetFloat("int", -1.5f), -1.5f);  // stored as int: the default
  EXPECT_EQ(store.GetFloat("float", -1), 2.5f);
  EXPECT_EQ(store.GetInt("float", -3), -3);
  EXPECT_TRUE(store.HasKey("float"));
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetFloat("retyped", -1), 0.25f);
  EXPECT_EQ(store.GetInt("retyped", -4), -4);
  EXPECT_EQ(store.GetInt("absent", 17), 17);

  // Clears the values in memory; the file changes with the Save that follows, which the third
  // store confirms.
  store.DeleteAll();
  ASSERT_TRUE(Ok(store.Save()));
  eng::PrefsStore empty(path);
  ASSERT_TRUE(Ok(empty.Load()));
  EXPECT_FALSE(empty.HasKey("int"));
  EXPECT_FALSE(empty.HasKey("float"));
}

TEST_F(PrefsStoreTest, AMissingFileIsAnEmptyStoreAndSaveCreatesTheFolder) {
  // Neither a nor b exists: Load must accept that as an empty store, and Save has to create both.
  const std::string nested = dir / "a/b/prefs.txt";
  eng::PrefsStore store(nested);
  ASSERT_TRUE(Ok(store.Load()));
  EXPECT_FALSE(store.HasKey("x"));
  store.SetInt("x", 1);
  EXPECT_TRUE(store.HasUnsavedChanges());
  ASSERT_TRUE(Ok(store.Save()));
  eng::PrefsStore again(nested);
  ASSERT_TRUE(Ok(again.Load()));
  EXPECT_EQ(again.GetInt("x"), 1);
  EXPECT_EQ(log.lines().size(), 0u);
}

// Every kind of damage, every truncation included: logged, kept aside with
// its exact bytes, store empty, and the next save writes a fresh file.
TEST_F(PrefsStoreTest, ADamagedFileIsLoggedAndSetAside) {
  const std::string valid = ValidFile();
  std::string flipped = valid;
  // Turns the first 12 into 32. The line keeps its shape, so the checksum is what has to notice.
  flipped[flipped.find("12")] = '3';
  std::vector<std::pair<std::string, std::string>> cases = {
      {"bad header", "not-prefs 1" + valid.substr(valid.find('\n'))},
      {"newer version", "eng-prefs 2" + valid.substr(valid.find('\n'))},
      {"checksum mismatch", flipped},
      {"garbage", std::string("\x00\xff\x13garbage\n", 12)},
      {"appended data", valid + "i 1 x\n"},
      {"larger than any preferences file", std::string((64u << 20) + 1, 'x')},
  };
  // From the empty file up to the one that lacks just its last byte.
  for (std::size_t cut = 0; cut < valid.size(); ++cut) cases.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut)});

  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Counts below are per case, so earlier messages have to go.
    log.clear();
    WriteBytes(path, bytes);
    eng::PrefsStore store(path);
    auto loaded = store.Load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(log.count(LogLevel::Error, path + " is damaged"), 1);
    EXPECT_FALSE(store.HasKey("CurrentLevel"));
    auto copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    // The copy must match byte for byte, so that nothing the player had is lost by setting the
    // file aside.
    EXPECT_EQ(ReadBytes(dir / *copies.begin()), bytes);
    EXPECT_FALSE(std::filesystem::exists(path));

    // Once the damaged file is out of the way the store must work as if new, unlike the case where
    // it could not be moved.
    store.SetInt("fresh", 1);
    ASSERT_TRUE(Ok(store.Save()));
    eng::PrefsStore again(path);
    ASSERT_TRUE(Ok(again.Load()));
    EXPECT_EQ(again.GetInt("fresh"), 1);
    // Leaves the folder without copies, so the next case can again expect exactly one.
    std::filesystem::remove(dir / *copies.begin());
  }
}

TEST_F(PrefsStoreTest, TwoDamagedFilesInOneSecondAreBothKept) {
  WriteBytes(path, "first damage");
  eng::PrefsStore store(path);
  EXPECT_FALSE(store.Load());
  // The second load follows at once, so a copy named by the second alone would replace the first.
  // Contents are compared because the names may differ from run to run.
  WriteBytes(path, "second damage");
  EXPECT_FALSE(store.Load());
  std::set<std::string> contents;
  for (auto& n : DamagedCopies()) contents.insert(ReadBytes(dir / n));
  EXPECT_EQ(contents, (std::set<std::string>{"first damage", "second damage"}));
}

// A file that could not be read, or not be moved away, may still hold the
// player's data: saving must not replace it.
TEST_F(PrefsStoreTest, AFileThatCannotBeSetAsideIsNeverOverwritten) {
  struct Case {
    const char* name;
    std::string content;
    // The numbers follow the order of operations in Load. Another counted operation ahead of the
    // read or the rename would shift them.
    int failingOperation;  // 1: the read, 2: the rename that sets it aside
  };
  const Case cases[] = {{"unreadable", ValidFile(), 1}, {"damaged, rename fails", "damaged", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // Needed in both cases, as building the table called ValidFile, which left its own file at
    // path.
    WriteBytes(path, c.content);
    eng::FaultyFileSystem fs(dir.path());
    fs.FailOperation(c.failingOperation, EACCES);
    eng::PrefsStore store(path, fs);
    EXPECT_FALSE(store.Load());
    EXPECT_GE(log.count(LogLevel::Error, path), 1);
    store.SetInt("CurrentLevel", 1);
    auto saved = store.Save();
    ASSERT_FALSE(saved);
    // The text shows that Save refused because of the earlier failed load, and not because of a
    // new error while writing.
    EXPECT_NE(saved.error().text.find("not saving"), std::string::npos) << saved.error().text;
    EXPECT_EQ(ReadBytes(path), c.content);
    EXPECT_TRUE(DamagedCopies().empty());
  }
}

TEST_F(PrefsStoreTest, AFailedSaveIsLoggedAndKeepsTheStoredValues) {
  const std::string before = ValidFile();
  eng::FaultyFileSystem fs(dir.path());
  eng::PrefsStore store(path, fs);
  ASSERT_TRUE(Ok(store.Load()));
  store.SetInt("CurrentLevel", 13);
  // Set after the load and smaller than the file, so the save runs out of space while writing.
  fs.SetFreeSpace(10);
  auto saved = store.Save();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().code, ENOSPC);
  EXPECT_EQ(log.count(LogLevel::Error, "No space left on device"), 1);
  // The change is still pending, so a later Save can try again.
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"prefs.txt"});
}

// The readable value beside a float's bits is the shortest text that reads
// back as the same float, so a hand edit of the file starts from the truth.
TEST(PrefsFormat, ReadableFloatsAreShortestAndReadBackExactly) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0x3f800000u, "1"},     {0x3dcccccdu, "0.1"},   {0x42f10000u, "120.5"}, {0x80000000u, "-0"},
      {0x7f800000u, "inf"},   {0xff800000u, "-inf"},  {0x7fc00001u, "nan"},   {0xffc12345u, "-nan"},
      {0x00000001u, "1e-45"}, {0x7f7fffffu, "3.4028235e+38"}, {0x3eaaaaabu, "0.33333334"},
  };
  for (auto [bits, text] : cases) {
    std::string file = eng::EncodePrefs({{"k", eng::FloatBits{bits}}});
    // The space in front and the key behind tie the match to the whole field; a bare "1" would
    // also be found inside "0.1".
    EXPECT_NE(file.find(" " + std::string(text) + " k\n"), std::string::npos) << std::hex << bits << "\n" << file;
  }
  // Every exponent and a spread of mantissas: the text parses back to the bits.
  for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 0x00012345u) {
    // The step gives about 112 samples for each exponent, and the loop stops below the bits of
    // +inf.
    std::string file = eng::EncodePrefs({{"k", eng::FloatBits{bits}}});
    // From the newline: "\nf " is 3 characters, the hex bits 8 and a space 1, so the readable
    // value starts 12 further on.
    auto at = file.find("\nf ") + 12;
    std::string text = file.substr(at, file.find(' ', at) - at);
    // strtof rounds straight to float; going through double could round twice and miss the bits.
    EXPECT_EQ(Bits(std::strtof(text.c_str(), nullptr)), bits) << text;
  }
}

// Content errors behind a valid checksum, which a hand edit could produce.
TEST(PrefsFormat, RejectsMalformedEntriesWithAValidChecksum) {
  // Adds a matching checksum line, so the decoder gets past that check and has to judge the
  // entries. The body must end in a newline, since the line is appended directly.
  auto withChecksum = [](std::string body) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(eng::Crc32(body)));
    return body + "crc32 " + crc + "\n";
  };
  // A well-formed file first: without it, a mistake in the helper would make the rejections below
  // pass for the wrong reason.
  ASSERT_TRUE(Ok(eng::DecodePrefs(withChecksum("eng-prefs 1\ni 5 a%20b\nf 3f800000 1 c\n"))));
  // One spelling per value and one entry per key: no plus sign or leading zero, eight lowercase
  // hex digits, both fields for a float, two hex digits after a percent sign. 2147483648 is one
  // above the largest int, and a repeated key fails even when its type differs.
  const char* bodies[] = {
      "x 1 key\n",           "i 12x key\n",        "i 2147483648 key\n", "i +1 key\n",
      "i 01 key\n",          "i 1\n",              "f 3F800000 1 key\n", "f 3f80000 1 key\n",
      "f 3f800000 key\n",    "i 1 a b\n",          "i 1 %G1\n",          "i 1 %4\n",
      "i 1 k\ni 2 k\n",      "i 1 k\nf 3f800000 1 k\n", "\n",
  };
  for (const char* entries : bodies) {
    auto r = eng::DecodePrefs(withChecksum(std::string("eng-prefs 1\n") + entries));
    EXPECT_FALSE(r) << entries;
    if (!r) {
      // The error has to name the line, so that someone who edited the file by hand can find the
      // mistake.
      EXPECT_NE(r.error().text.find("line "), std::string::npos) << r.error().text;
    }
  }
}

}  // namespace

TEST_F(PrefsStoreTest, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until a writer appears, so Load has to find out the
  // file type without waiting.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  eng::PrefsStore s(path);
  auto loaded = s.Load();  // used to wait forever for a writer
  ASSERT_FALSE(loaded);
  EXPECT_EQ(log.count(LogLevel::Error, "it is a FIFO, not a regular file"), 1);
  EXPECT_FALSE(s.Save()) << "the unreadable file is left alone";
}

TEST_F(PrefsStoreTest, StaleTemporariesOfKilledWritersAreRemovedAtTheNextStart) {
  // A finished child's pid stands for a writer that was killed.
  pid_t dead = ::fork();
  // _exit skips the exit handlers and the stdio buffers inherited from the test process, which
  // would otherwise be flushed twice.
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  // The child has been waited for by now. Before that it would still hold its pid as a zombie and
  // look like a live process.
  const std::string d = std::to_string(dead), me = std::to_string(::getpid());
  // The first two are to go: a leading dot, the temporary name pattern and a dead pid, even for
  // another file's name. The rest stay: one of this live process, one whose pid is not a number,
  // one without the dot, and an unrelated file.
  const std::string names[] = {".prefs.txt.tmp-" + d + "-0-123-0", ".save.tmp-" + d + "-4-5-1",
                               ".prefs.txt.tmp-" + me + "-0-123-0", ".prefs.txt.tmp-x-0-1-0", "prefs.txt.tmp-" + d + "-0-1-0",
                               "notes.txt"};
  for (const auto& n : names) WriteBytes(dir / n, "partial");
  eng::PrefsStore s(path);
  EXPECT_TRUE(Ok(s.Load()));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{names[2], names[3], names[4], names[5]}));
}
