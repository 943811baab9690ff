/*
 * Saves, loads and deletes named objects through IOManager and checks the bytes on disk, the
 * returned status, the log and the object itself. A save is JSON text wrapped in a binary string
 * stream, stored under its plain name in the "Scriptables" folder. Much of the testing concerns
 * failure: a failed load must leave the object as it was, and a failed save must keep the previous
 * file and leave no temporary one. Files are planted directly to feed Load bad bytes, and a
 * fault-injecting file system is swapped in to break Save.
 */
#include "core/io/IOManager.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include "core/io/ZipUtil.hpp"
#include "engine/assets/AssetDatabase.hpp"
#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "engine/storage/FaultyFileSystem.hpp"
#include "engine/storage/JsonSerializer.hpp"
#include "engine/storage/Nrbf.hpp"
#include "tests/core/io/SaveTypes.hpp"
#include "tests/core/storage/DataFolder.hpp"

using core_test::DataFolder;
using eng::LogLevel;
using io_test::CounterSave;
using io_test::RichSave;
using io_test::Slot;

namespace {

class IOManagerTest : public ::testing::Test {
 protected:
  std::string SaveFile(const std::string& name) const { return data / ("Scriptables/" + name); }
  // Writes around IOManager, so Load can be given bytes that Save would not produce. The folder is
  // made here because no save may have run yet.
  void PlantFile(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(data / "Scriptables");
    DataFolder::Write(SaveFile(name), bytes);
  }
  // Wraps whatever text it is given without checking that it is JSON; the damaged-file cases rely
  // on this.
  static std::string Stream(const std::string& json) { return eng::WriteNrbfString(json).value(); }

  DataFolder data;
  eng::Engine engine;
  IOManager& io = *engine.CreateObject("IO")->AddComponent<IOManager>();
  // Starts capturing last, so lines logged while the engine and IOManager are set up do not count
  // in tests that expect an empty log.
  eng::LogCapture log;
};

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Bytes are taken as unsigned because a negative char would index outside the digits. Each byte
  // gives its high and then its low half: 0x0b becomes "0b ".
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15], ' '};
  return out;
}

}  // namespace

TEST_F(IOManagerTest, SavedFileIsThePublishedStreamAroundCompactJson) {
  EXPECT_EQ(IOManager::Instance(), &io);
  CounterSave saved;
  saved.value = 3;
  ASSERT_TRUE(io.Save("counter", saved));

  // Pieces that contain zero bytes are built with explicit lengths, since a plain literal would
  // end at the first zero. The text {"value":3} is 11 bytes long, so its length prefix is 0x0b,
  // which happens to equal the end marker after it.
  const std::string expected = std::string("\x00", 1) +         // header record
                               std::string("\x01\x00\x00\x00", 4) +  // root id 1
                               std::string("\xff\xff\xff\xff", 4) +  // header id -1
                               std::string("\x01\x00\x00\x00", 4) +  // major version 1
                               std::string("\x00\x00\x00\x00", 4) +  // minor version 0
                               "\x06" + std::string("\x01\x00\x00\x00", 4) +  // string record, object id 1
                               "\x0b" R"({"value":3})" +             // length-prefixed UTF-8
                               "\x0b";                               // message end
  EXPECT_EQ(Hex(DataFolder::Read(SaveFile("counter"))), Hex(expected));

  CounterSave loaded;
  // Differs from the saved 3, so a load that did nothing would be noticed.
  loaded.value = 7;
  ASSERT_TRUE(io.Load("counter", loaded));
  EXPECT_EQ(loaded.value, 3);
}

TEST_F(IOManagerTest, LoadOverwritesOnlyTheFieldsInTheText) {
  // The text leaves out level and inner.label, which must keep their values. The nested object is
  // merged field by field while its list is replaced as a whole, and the unknown key is skipped
  // without an error.
  PlantFile("partial", Stream(R"({"title":"new","inner":{"list":[4,5]},"unknown":1})"));
  RichSave r;
  r.level = 8;
  r.inner.label = "kept";
  ASSERT_TRUE(io.Load("partial", r));
  EXPECT_EQ(r.title, "new");
  EXPECT_EQ(r.level, 8);
  EXPECT_EQ(r.inner.label, "kept");
  EXPECT_EQ(r.inner.list, (std::vector<int32_t>{4, 5}));
}

TEST_F(IOManagerTest, EveryStoredKindRoundTrips) {
  auto* clip = engine.assets().Load<eng::AudioClip>("sounds/coin.wav");
  ASSERT_NE(clip, nullptr);
  RichSave out;
  out.level = INT32_MIN;
  // A NaN with extra payload bits. It is stored as the text "NaN", so only its being NaN is
  // checked after the load, not its bits.
  out.speed = __builtin_bit_cast(float, 0x7fc00001u);
  // Mixes non-ASCII letters with a quote, a backslash and a newline, which JSON must escape.
  out.title = "ключ \"quoted\" \\ \n";
  out.flag = true;
  out.small = 255;
  out.slot = Slot::C;
  out.bits = {true, false, true};
  out.where = {NAN, INFINITY, -0.0f};
  out.inner = {"in", {1, -2, 3}};
  // C is set before A on purpose: the table must keep insertion order, so the keys are stored as
  // [2,0] and not sorted.
  out.table.Set(Slot::C, 1.5f);
  out.table.Set(Slot::A, -std::numeric_limits<float>::infinity());
  out.clip = clip;
  out.target = engine.CreateObject("Target");
  ASSERT_TRUE(io.Save("rich", out));

  const std::string json = eng::ReadNrbfString(DataFolder::Read(SaveFile("rich"))).value();
  // Checks the stored form, which a round trip alone would not reveal: a table becomes two
  // parallel lists, an asset its path, a scene object an instance id, and non-finite numbers
  // strings, as JSON has no numbers for them.
  for (const char* part : {R"("keyData":[2,0])", R"("valueData":[1.5,"-Infinity"])", R"("clip":"sounds/coin.wav")",
                           R"("speed":"NaN")", R"("target":{"instanceID":)"})
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;

  RichSave in;
  // Pointed at another object first, so the null found after the load shows that the field was
  // overwritten and not skipped.
  in.target = engine.CreateObject("Other");
  ASSERT_TRUE(io.Load("rich", in));
  EXPECT_EQ(in.level, INT32_MIN);
  EXPECT_TRUE(std::isnan(in.speed));
  EXPECT_EQ(in.title, out.title);
  EXPECT_TRUE(in.flag);
  EXPECT_EQ(in.small, 255);
  EXPECT_EQ(in.slot, Slot::C);
  EXPECT_EQ(in.bits, out.bits);
  EXPECT_TRUE(std::isnan(in.where.x));
  EXPECT_EQ(in.where.y, INFINITY);
  // -0.0f equals 0.0f in a comparison, so the sign bit is checked directly.
  EXPECT_TRUE(std::signbit(in.where.z));
  EXPECT_EQ(in.inner, out.inner);
  std::vector<std::pair<Slot, float>> entries(in.table.begin(), in.table.end());
  EXPECT_EQ(entries, (std::vector<std::pair<Slot, float>>{{Slot::C, 1.5f}, {Slot::A, -INFINITY}}));
  EXPECT_EQ(in.clip.get(), clip);
  // Scene objects are stored by instance id, which does not outlive a run.
  EXPECT_EQ(in.target.get(), nullptr);
}

TEST_F(IOManagerTest, SavingTwiceKeepsTheSecondAndDeleteRemoves) {
  CounterSave c;
  c.value = 1;
  ASSERT_TRUE(io.Save("slot", c));
  c.value = 2;
  ASSERT_TRUE(io.Save("slot", c));
  EXPECT_EQ(eng::ReadNrbfString(DataFolder::Read(SaveFile("slot"))).value(), R"({"value":2})");
  EXPECT_EQ(data.Snapshot().size(), 2u);  // the folder and the one file
  ASSERT_TRUE(io.Delete("slot"));
  EXPECT_FALSE(std::filesystem::exists(SaveFile("slot")));
  // Successful saves and deletes are silent.
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(IOManagerTest, MissingSaveWarns) {
  auto deleted = io.Delete("absent");
  ASSERT_FALSE(deleted);
  // A missing save is a failure to the caller although it is logged as a warning only.
  EXPECT_EQ(deleted.error().code, ENOENT);
  EXPECT_EQ(log.count(LogLevel::Warning, "Le nom de sauvegarde n'existe pas"), 1);
  EXPECT_FALSE(std::filesystem::exists(data / "Scriptables"));  // Delete creates no folder

  CounterSave c;
  c.value = 5;
  auto loaded = io.Load("absent", c);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().code, ENOENT);
  EXPECT_EQ(log.count(LogLevel::Warning, "Le nom de sauvegarde n'existe pas"), 2);
  EXPECT_TRUE(std::filesystem::is_directory(data / "Scriptables"));  // Load does
  EXPECT_EQ(c.value, 5);
}

TEST_F(IOManagerTest, NamesThatLeaveTheSaveFolderAreRefusedAndTouchNothing) {
  // The planted files are what some of the names below would reach if they were joined to the
  // folder unchecked. The snapshot taken afterwards reveals any file that was added, removed or
  // altered.
  DataFolder::Write(data / "prefs.txt", "sentinel");
  std::filesystem::create_directories(data / "Scriptables/sub");
  DataFolder::Write(data / "Scriptables/sub/x", "inner sentinel");
  const auto before = data.Snapshot();
  // The names with a zero byte need explicit lengths. As a C path the first of them would be cut
  // to "prefs", a different name from the one asked for.
  const std::string names[] = {"",   "/",     "../prefs.txt", "sub/x", data / "prefs.txt", "..", ".",
                               "a\\b", std::string("prefs\0.txt", 10), std::string("\0", 1)};
  CounterSave c;
  c.value = 4;
  for (const std::string& name : names) {
    log.clear();
    auto s = io.Save(name, c);
    auto l = io.Load(name, c);
    auto d = io.Delete(name);
    for (const eng::Status* r : {&s, &l, &d}) {
      ASSERT_FALSE(*r) << Hex(name);
      EXPECT_EQ(r->error().code, EINVAL) << Hex(name);
    }
    // Save, Load and Delete each log one refusal, so three per name.
    EXPECT_EQ(log.count(LogLevel::Error, "refused"), 3) << Hex(name);
    EXPECT_EQ(data.Snapshot(), before) << Hex(name);
  }
  EXPECT_EQ(c.value, 4);
  // Ordinary names with dots are fine.
  EXPECT_TRUE(io.Save("..hidden..", c));
  EXPECT_TRUE(io.Save("level 1.save", c));
}

TEST_F(IOManagerTest, FailingSaveReportsAndKeepsThePreviousFile) {
  CounterSave c;
  c.value = 1;
  {
    // A first save that fails to create the folder leaves nothing behind.
    eng::FaultyFileSystem faulty(data.path());
    io.UseFileSystem(faulty);
    // Operation 1 is the first one the save performs, here the creation of the folder.
    faulty.FailOperation(1, EACCES);
    ASSERT_FALSE(io.Save("s", c));
    EXPECT_TRUE(data.Snapshot().empty());
    // Switched back before the block ends, because the faulty file system is destroyed there while
    // io lives on.
    io.UseFileSystem(eng::RealFileSystem());
  }
  ASSERT_TRUE(io.Save("s", c));
  std::string before = DataFolder::Read(SaveFile("s"));

  eng::FaultyFileSystem faulty(data.path());
  io.UseFileSystem(faulty);
  c.value = 2;
  int failures = 0;
  // Fails the first operation of a save, then the second, and so on, until k is higher than the
  // number of operations a save performs and it succeeds. Every step is covered this way without
  // listing the steps.
  for (int k = 1;; ++k) {
    faulty.FailOperation(k, EIO);
    log.clear();
    auto saved = io.Save("s", c);
    if (saved) break;
    ++failures;
    EXPECT_EQ(log.count(LogLevel::Error, "IOManager: cannot save 's'"), 1) << "operation " << k;
    // Flushing the folder comes after the new file has taken the old one's place, so a failure
    // there may leave the new content. In every other failure the old bytes must still be there.
    if (saved.error().text.find("flushing the folder") == std::string::npos) {
      EXPECT_EQ(DataFolder::Read(SaveFile("s")), before) << "operation " << k;
    }
    EXPECT_EQ(data.Snapshot().size(), 2u) << "a temporary file was left, operation " << k;
    // Puts the old content back so that the next round starts from the same state.
    DataFolder::Write(SaveFile("s"), before);
  }
  // Guards against a loop that ends early because faults are not reaching the save.
  EXPECT_GE(failures, 5);

  before = DataFolder::Read(SaveFile("s"));  // the last round succeeded
  c.value = 3;
  // Operations count from 1, so 0 matches none and only the space limit is left to fail the save.
  faulty.FailOperation(0, 0);
  // A stream for this object takes 35 bytes, so 10 cannot hold it.
  faulty.SetFreeSpace(10);
  auto full = io.Save("s", c);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().code, ENOSPC);
  EXPECT_EQ(DataFolder::Read(SaveFile("s")), before);
  EXPECT_EQ(data.Snapshot().size(), 2u);
  io.UseFileSystem(eng::RealFileSystem());
}

TEST_F(IOManagerTest, DamagedOrForeignFilesFailLoadAndLeaveTheObjectAlone) {
  const std::string good = Stream(R"({"level":9,"title":"x"})");
  std::vector<std::pair<std::string, std::string>> cases;
  // Cuts the good stream at every length from empty to one byte short.
  for (std::size_t n = 0; n < good.size(); ++n) cases.push_back({"truncated to " + std::to_string(n), good.substr(0, n)});
  auto patched = [&](std::size_t at, char byte) {
    std::string s = good;
    s[at] = byte;
    return s;
  };
  // The header is one record byte and four 4-byte numbers, 17 bytes. Offset 17 is therefore the
  // kind of the root record and offset 18 the lowest byte of its id, the two places patched below.
  const std::string header = good.substr(0, 17);
  // The prefix ff ff ff ff 07 holds seven bits per byte and claims 2147483647 bytes, with only
  // "{}" and the end marker behind it. The next case runs to six bytes, where a 32-bit length
  // needs at most five. Cases that put a valid level 5 before a bad value catch a load that
  // assigns fields as it reads: level would become 5 instead of staying 3.
  cases.insert(cases.end(), {
      {"root is a class record", patched(17, '\x05')},
      {"root is an unknown record", patched(17, '\x30')},
      {"root is a primitive", header + "\x08\x08" + std::string("\x05\x00\x00\x00", 4) + "\x0b"},
      {"not a header", patched(0, '\x06')},
      {"string id is not the root id", patched(18, '\x02')},
      {"length beyond the data", header + "\x06" + std::string("\x01\x00\x00\x00", 4) + "\xff\xff\xff\xff\x07{}\x0b"},
      {"length prefix too long", header + "\x06" + std::string("\x01\x00\x00\x00", 4) + "\xff\xff\xff\xff\xff\x01"},
      {"bytes after the end", good + "x"},
      {"foreign file", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"},
      {"JSON not an object", Stream("[1,2]")},
      {"JSON null", Stream("null")},
      {"JSON cut short", Stream(R"({"level":1)")},
      {"empty JSON", Stream("")},
      {"valid field then a bad one", Stream(R"({"level":5,"title":5})")},
      {"integer field holds a fraction", Stream(R"({"level":1.5})")},
      {"integer beyond 32 bits", Stream(R"({"level":4294967296})")},
      {"byte field holds 256", Stream(R"({"level":5,"small":256})")},
      {"enumeration beyond 32 bits", Stream(R"({"slot":-2147483649})")},
      {"float beyond the float range", Stream(R"({"speed":1e39})")},
      {"vector element beyond the float range", Stream(R"({"level":5,"where":[0,0,1e39]})")},
      {"vector of two", Stream(R"({"where":[0,0]})")},
      {"map with a value missing", Stream(R"({"level":5,"table":{"keyData":[0,1],"valueData":[1.0]}})")},
      {"list holds a string", Stream(R"({"inner":{"list":[1,"2"]}})")},
  });
  for (auto& [what, bytes] : cases) {
    PlantFile("bad", bytes);
    RichSave r;
    r.level = 3;
    r.title = "old";
    r.table.Set(Slot::B, 2);
    // The object's whole state as text, so one comparison after the load covers its reflected
    // fields.
    const std::string before = eng::JsonSerializer::ToJson(r).value();
    log.clear();
    auto loaded = io.Load("bad", r);
    EXPECT_FALSE(loaded) << what;
    EXPECT_EQ(log.count(LogLevel::Error, "IOManager: cannot load 'bad'"), 1) << what;
    EXPECT_EQ(eng::JsonSerializer::ToJson(r).value(), before) << what;
    EXPECT_EQ(r.table.Count(), 1) << what;
  }
}

TEST(ZipUtil, DoesNothing) {
  // The first two calls have only to return. The listing has a result to check, and it is empty
  // even for the root folder.
  ZipUtil::Unzip("a.zip", "/nowhere");
  ZipUtil::Zip("a.zip", {"x"});
  EXPECT_TRUE(ZipUtil::ZipDirectoryContents("a.zip", "/").empty());
}

TEST_F(IOManagerTest, OnlyAnAbsentFileGetsTheMissingSaveWarning) {
  std::filesystem::create_directories(data / "Scriptables");
  // Opening a FIFO for reading normally waits for a writer, so Load has to notice the kind of file
  // without blocking on it.
  ASSERT_EQ(::mkfifo(SaveFile("pipe").c_str(), 0600), 0);
  std::filesystem::create_directories(SaveFile("folder"));
  CounterSave c;
  struct Case {
    std::string name;
    const char* error;
  };
  // The 300-character name exceeds the limit of 255 bytes, so it must fail for its length and not
  // pass as a save that does not exist.
  const Case cases[] = {
      {std::string(300, 'n'), "the name is longer than 255 bytes"},
      {"pipe", "it is a FIFO, not a regular file"},  // used to wait forever
      {"folder", "it is a folder, not a regular file"},
  };
  for (const Case& k : cases) {
    log.clear();
    auto loaded = io.Load(k.name, c);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().text.find(k.error), std::string::npos) << loaded.error().text;
    // The missing-save warning would tell the player there is no save, when in fact something is
    // there that cannot be read.
    EXPECT_EQ(log.count(LogLevel::Warning, IOManager::kMissingSave), 0) << k.error;
    EXPECT_EQ(log.count(LogLevel::Error, k.error), 1) << k.error;
  }
}
