// The headless run's progress line: its text, the terminal's redraw in place
// and the log's line every 5 s of wall time.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "app/runner/RunProgress.hpp"
#include "engine/runtime/Log.hpp"
#include "tests/app/InProcessRun.hpp"

namespace colorgame {
namespace {

TEST(RunProgress, FormatsPlayedTotalRateAndTimeLeft) {
  struct Case {
    double played, total, fps, left;
    const char* text;
  };
  for (const Case& c : {Case{12.5, 27, 240.4, 3.4, "12.5 of 27.0 s played (46%), 240 fps, 3 s left"},
                        Case{0, 27, 0, INFINITY, "0.0 of 27.0 s played (0%), 0 fps, ? s left"},
                        Case{26.99, 27, 60, 0.2, "27.0 of 27.0 s played (100%), 60 fps, <1 s left"},
                        Case{10, 1000, 30, 125, "10.0 of 1000.0 s played (1%), 30 fps, 2 min 5 s left"},
                        Case{0, 0, 0, 0, "0.0 of 0.0 s played (100%), 0 fps, <1 s left"}}) {
    EXPECT_EQ(FormatProgress(c.played, c.total, c.fps, c.left), c.text);
  }
}

// Frames at these wall times, the game playing 0.4 s a wall second at 60 fps.
void Feed(RunProgress& p, std::initializer_list<double> walls) {
  for (double wall : walls) p.Frame(wall * 0.4, static_cast<uint64_t>(wall * 60), wall);
}

TEST(RunProgress, ALogGetsALineEveryFiveSecondsOfWallTime) {
  std::ostringstream err;
  {
    RunProgress p(err, RunProgress::Mode::Log, 20);
    // A slow frame from 9 s to 13.5 s: one line for it, and the next still at 15 s.
    Feed(p, {1, 4.9, 5.0, 5.1, 9.0, 13.5, 14.9, 15.0});
  }
  const std::string text = err.str();
  EXPECT_EQ(apptest::Count(text, "\n"), 3) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << "no terminal codes in a log";
  EXPECT_EQ(text.rfind("colorgame: 2.0 of 20.0 s played (10%), 60 fps, 45 s left\n", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("colorgame: 6.0 of 20.0 s played (30%), 60 fps, 35 s left\n")) << text;

  std::ostringstream shortRun;
  {
    RunProgress p(shortRun, RunProgress::Mode::Log, 20);
    Feed(p, {0.5, 1, 2, 4.99});
  }
  EXPECT_EQ(shortRun.str(), "") << "a run shorter than 5 s prints nothing";
}

TEST(RunProgress, ATerminalLineIsRedrawnInPlaceAndErasedAtTheEnd) {
  std::ostringstream err;
  const std::string last = "colorgame: 0.8 of 10.0 s played (8%), 60 fps, 23 s left\x1b[K";
  {
    RunProgress p(err, RunProgress::Mode::Terminal, 10);
    Feed(p, {0.1, 0.3});
    EXPECT_EQ(err.str(), "") << "nothing in the first half second";
    Feed(p, {0.6, 0.7, 1.0, 2.0});  // drawn at 0.6, 1.0 and 2.0: a few times a second at most
    const std::string during = err.str();
    EXPECT_EQ(during.find('\n'), std::string::npos) << "in place: no new lines";
    EXPECT_EQ(apptest::Count(during, "\r"), 3) << during;
    EXPECT_TRUE(during.ends_with(last)) << during;
    // A log line clears the progress line, which is drawn again under it.
    eng::Log::Info("a line of the log");
    EXPECT_TRUE(err.str().ends_with(last + "\r\x1b[K\r" + last)) << err.str();
  }
  EXPECT_TRUE(err.str().ends_with("\r\x1b[K")) << "the run's end leaves a clean line";
}

TEST(RunProgress, OnlyTheProcessStderrGetsALineAndQuietSilencesIt) {
  std::ostringstream own;
  EXPECT_EQ(RunProgress::ModeFor(own, false), RunProgress::Mode::Off);
  EXPECT_EQ(RunProgress::ModeFor(std::cerr, true), RunProgress::Mode::Off);
  EXPECT_NE(RunProgress::ModeFor(std::cerr, false), RunProgress::Mode::Off);
}

}  // namespace
}  // namespace colorgame
