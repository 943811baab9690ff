// The log panel's lines: a bounded ring that keeps the newest, the panel's
// level and text filter, the unseen-error count behind the overlay's badge,
// and the sink that feeds them from the engine log.
#include <gtest/gtest.h>

#include "engine/inspector/LogLines.hpp"
#include "engine/runtime/Log.hpp"

using namespace eng;
using inspector::LogFilter;
using inspector::LogLine;
using inspector::LogLines;

TEST(LogLines, KeepsTheNewestLinesInOrderAndCountsEveryError) {
  LogLines lines(3);
  lines.Add(LogLevel::Error, "one");
  lines.Add(LogLevel::Info, "two");
  lines.Add(LogLevel::Warning, "three");
  lines.Add(LogLevel::Error, "four");
  lines.Add(LogLevel::Info, "five");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.at(0).text, "three");
  EXPECT_EQ(lines.at(0).number, 3u);
  EXPECT_EQ(lines.at(2).text, "five");
  // The dropped error still counts: the badge says what happened, not what is kept.
  EXPECT_EQ(lines.unseenErrors(), 2);
  lines.MarkSeen();
  EXPECT_EQ(lines.unseenErrors(), 0);
  lines.Add(LogLevel::Error, "six");
  EXPECT_EQ(lines.unseenErrors(), 1);
}

TEST(LogLines, TheFilterTakesLevelsAndTextInAnyCase) {
  const LogLine warning{LogLevel::Warning, "Scene 'Runner' loaded in 12 ms", 1};
  struct Case {
    LogFilter filter;
    bool shown;
  };
  const Case cases[] = {
      {{}, true},
      {{true, false, true, ""}, false},  // warnings off
      {{true, true, true, "runner"}, true},
      {{true, true, true, "RUNNER' LOADED"}, true},
      {{true, true, true, "menu"}, false},
      {{false, true, false, "ms"}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.filter.Shows(warning), c.shown) << "'" << c.filter.text << "' " << c.filter.info << c.filter.warning
                                                << c.filter.error;
}

TEST(LogLines, TheSinkKeepsTheEngineLogWhileAlive) {
  LogCapture quiet;
  LogLines lines;
  {
    inspector::LogSinkTo sink(lines);
    Log::Error("Texture 'x.png': no such file");
  }
  Log::Error("after the sink");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.at(0).level, LogLevel::Error);
  EXPECT_EQ(lines.at(0).text, "Texture 'x.png': no such file");
}
