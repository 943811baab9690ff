// A writer process is killed at random moments, over and over: the file must
// always hold one complete generation, never one older than the last write
// the writer saw return.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "engine/runtime/Log.hpp"
#include "engine/storage/AtomicFile.hpp"
#include "engine/storage/PrefsStore.hpp"
#include "tests/engine/storage/TestFiles.hpp"

namespace {
using storage_test::TempFolder;

// A fork of a sanitized process is about ten times slower, so those builds
// run fewer rounds to stay within half a minute.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRoundScale = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kRoundScale = 3;
#else
constexpr int kRoundScale = 1;
#endif
#else
constexpr int kRoundScale = 1;
#endif

struct Generations {
  std::function<bool(std::uint32_t)> write;                    // in the child
  std::function<std::optional<std::uint32_t>()> readOnDisk;   // nullopt = torn or unreadable
};

// Runs `rounds` fork/kill rounds; returns how many generations were written.
std::uint32_t KillWriterRepeatedly(const Generations& g, int rounds, unsigned seed) {
  if (!g.write(0)) ADD_FAILURE() << "first write failed";
  // Kill delays spread over a few writes, measured on this machine.
  auto t0 = std::chrono::steady_clock::now();
  for (std::uint32_t i = 1; i <= 10; ++i) g.write(i);
  auto perWriteUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 10;
  const long maxDelayUs = std::clamp<long>(4 * perWriteUs, 200, 20000);

  std::uint32_t confirmed = 10;  // the newest generation known to have returned
  std::mt19937 rng(seed);
  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    if (::pipe(fds) != 0) {
      ADD_FAILURE() << "pipe failed";
      return confirmed;
    }
    const std::uint32_t first = confirmed + 1;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      for (std::uint32_t gen = first;; ++gen) {
        if (!g.write(gen)) ::_exit(3);
        if (::write(fds[1], &gen, sizeof gen) != sizeof gen) ::_exit(4);
      }
    }
    ::close(fds[1]);
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, maxDelayUs)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::uint32_t reported = confirmed, gen;
    while (::read(fds[0], &gen, sizeof gen) == sizeof gen) reported = gen;
    ::close(fds[0]);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      ADD_FAILURE() << "round " << round << ": the writer stopped by itself, status " << status;
      return confirmed;
    }
    auto onDisk = g.readOnDisk();
    if (!onDisk) {
      ADD_FAILURE() << "round " << round << ": torn or unreadable file";
      return confirmed;
    }
    // The child may have finished one more write before it could report it.
    if (*onDisk < reported || *onDisk > reported + 1) {
      ADD_FAILURE() << "round " << round << ": generation " << *onDisk << " on disk, last returned " << reported;
      return confirmed;
    }
    confirmed = *onDisk;
  }
  return confirmed;
}

// Sizes vary so that a torn file would differ in length as well as content.
std::string RawContent(std::uint32_t gen) {
  std::string s = "gen=" + std::to_string(gen) + ";";
  s.resize(s.size() + 64 + (gen * 37) % 4000, static_cast<char>('a' + gen % 26));
  return s + ";end";
}

TEST(CrashSafety, AKilledWriterLeavesTheOldOrTheNewFile) {
  TempFolder dir;
  const std::string path = dir / "save.bin";
  Generations g{
      [&](std::uint32_t gen) { return eng::WriteFileAtomic(eng::RealFileSystem(), path, RawContent(gen)).ok(); },
      [&]() -> std::optional<std::uint32_t> {
        std::string bytes = storage_test::ReadBytes(path);
        std::uint32_t gen = 0;
        if (std::sscanf(bytes.c_str(), "gen=%u;", &gen) != 1 || bytes != RawContent(gen)) return std::nullopt;
        return gen;
      }};
  std::uint32_t written = KillWriterRepeatedly(g, 2000 / kRoundScale, 1234);
  RecordProperty("generations", static_cast<int>(written));
  // Killed writers leave temporary files; nothing else may appear.
  for (auto& name : dir.Names()) {
    if (name != "save.bin") {
      EXPECT_TRUE(eng::IsAtomicTempName("save.bin", name)) << name;
    }
  }
}

void FillPrefs(eng::PrefsStore& store, std::uint32_t gen) {
  store.DeleteAll();
  store.SetInt("gen", static_cast<std::int32_t>(gen));
  store.SetFloat("half gen", static_cast<float>(gen) / 2);
  for (std::uint32_t i = 0; i < gen % 40; ++i) store.SetInt("key " + std::to_string(i), static_cast<std::int32_t>(i * gen));
}

TEST(CrashSafety, AKilledWriterLeavesTheOldOrTheNewPreferences) {
  TempFolder dir;
  const std::string path = dir / "prefs/prefs.txt";
  eng::LogCapture log;
  Generations g{
      [&](std::uint32_t gen) {
        eng::PrefsStore store(path);
        FillPrefs(store, gen);
        return store.Save().ok();
      },
      [&]() -> std::optional<std::uint32_t> {
        eng::PrefsStore store(path), expected(path);
        if (!store.Load() || !store.HasKey("gen")) return std::nullopt;
        auto gen = static_cast<std::uint32_t>(store.GetInt("gen", -1));
        FillPrefs(expected, gen);
        for (std::uint32_t i = 0; i < 40; ++i) {
          std::string key = "key " + std::to_string(i);
          if (store.HasKey(key) != expected.HasKey(key) || store.GetInt(key, -1) != expected.GetInt(key, -1))
            return std::nullopt;
        }
        if (store.GetFloat("half gen", -1) != expected.GetFloat("half gen", -2)) return std::nullopt;
        return gen;
      }};
  KillWriterRepeatedly(g, 1000 / kRoundScale, 99);
  EXPECT_EQ(log.count(eng::LogLevel::Error, ""), 0);
}

}  // namespace
