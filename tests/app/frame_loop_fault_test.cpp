// An exception that leaves the frame loop ends a headless run with the fault
// exit code. Behaviour hooks and routine steps are guarded one by one; an
// engine system's phases are not, so a game's own system is such a path.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/runtime/Engine.hpp"
#include "engine/runtime/Log.hpp"
#include "tests/app/InProcessRun.hpp"

namespace {

struct BrokenSystem : eng::EngineSystem {
  void OnTweens(eng::Engine&) override { throw std::runtime_error("the tween table is gone"); }
};

TEST(FrameLoopFault, AnExceptionOutOfTheFrameEndsTheRunWithTheFaultCode) {
  struct Case {
    long breakAt;  // the frame whose start adds the broken system; -1: never
    int code;
    int framesStarted;
  };
  for (const Case& c : {Case{-1, 0, 20}, Case{5, colorgame::kFaultExitCode, 6}}) {
    SCOPED_TRACE(c.breakAt);
    eng::LogCapture log;
    int started = 0;
    colorgame::RunHooks hooks;
    hooks.beforeFrame = [&](uint64_t frame) {
      ++started;
      if (static_cast<long>(frame) == c.breakAt) eng::Engine::Current().System<BrokenSystem>();
    };
    auto r = apptest::Colorgame({"--headless", "--scene", "widgets", "--size", "90x160", "--frames", "20"}, &hooks);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(started, c.framesStarted) << "the run ends at the frame that threw";
    const bool broke = c.breakAt >= 0;
    EXPECT_EQ(log.count(eng::LogLevel::Error, "The frame loop stopped: the tween table is gone"), broke ? 1 : 0);
    EXPECT_EQ(log.count(eng::LogLevel::Info, "Run ended:"), 1);
    EXPECT_EQ(log.count(eng::LogLevel::Info, broke ? " 1 faults" : " 0 faults"), 1);
    EXPECT_EQ(r.err.find("the run had faults") != std::string::npos, broke) << r.err;
  }
}

}  // namespace
