#include "app/runner/RunProgress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "engine/runtime/Log.hpp"

namespace colorgame {

namespace {

std::string Left(double s) {
  if (!std::isfinite(s)) return "? s";
  if (s < 1) return "<1 s";
  const long n = std::lround(s);
  if (n < 60) return std::to_string(n) + " s";
  return std::to_string(n / 60) + " min " + std::to_string(n % 60) + " s";
}

}  // namespace

std::string FormatProgress(double played, double total, double fps, double secondsLeft) {
  const double pct = total > 0 ? std::clamp(100.0 * played / total, 0.0, 100.0) : 100.0;
  char text[128];
  std::snprintf(text, sizeof text, "%.1f of %.1f s played (%.0f%%), %.0f fps, %s left", played, total, pct, fps,
                Left(secondsLeft).c_str());
  return text;
}

RunProgress::Mode RunProgress::ModeFor(const std::ostream& err, bool quiet) {
  // A stream of a test's own is never shown a progress line.
  if (quiet || &err != &std::cerr) return Mode::Off;
  return ::isatty(STDERR_FILENO) ? Mode::Terminal : Mode::Log;
}

RunProgress::RunProgress(std::ostream& err, Mode mode, double totalSeconds)
    : err_(err), mode_(mode), total_(totalSeconds), nextAt_(mode == Mode::Log ? kLogEvery : 2 * kTerminalEvery) {
  if (mode_ != Mode::Terminal) return;
  // The log's own lines go above the progress line, which is drawn again
  // under them: the console sink is this one while the run lasts.
  eng::Log::SetConsoleEnabled(false);
  sink_ = eng::Log::AddSink([this](eng::LogLevel level, std::string_view msg) {
    const bool was = shown_;
    Erase();
    std::fprintf(stderr, "%s %.*s\n", eng::LogLevelName(level), static_cast<int>(msg.size()), msg.data());
    if (was) Draw();
  });
}

RunProgress::~RunProgress() {
  if (mode_ != Mode::Terminal) return;
  Erase();
  eng::Log::RemoveSink(sink_);
  eng::Log::SetConsoleEnabled(true);
}

std::string RunProgress::Line() const {
  const double fps = wall_ > 0 ? static_cast<double>(frames_) / wall_ : 0;
  const double left = played_ > 0 ? (total_ - played_) * wall_ / played_ : INFINITY;
  return "colorgame: " + FormatProgress(played_, total_, fps, left);
}

void RunProgress::Draw() {
  err_ << "\r" << Line() << "\x1b[K" << std::flush;
  shown_ = true;
}

void RunProgress::Erase() {
  if (!shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

void RunProgress::Frame(double played, uint64_t frames, double wall) {
  if (mode_ == Mode::Off) return;
  played_ = played, frames_ = frames, wall_ = wall;
  if (wall < nextAt_) return;
  if (mode_ == Mode::Terminal) {
    Draw();
    nextAt_ = wall + kTerminalEvery;
  } else {
    err_ << Line() << "\n" << std::flush;
    // On the grid of the interval: a slow frame does not shift every later line.
    while (nextAt_ <= wall) nextAt_ += kLogEvery;
  }
}

}  // namespace colorgame
