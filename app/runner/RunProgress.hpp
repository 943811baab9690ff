#pragma once
// The progress of a long headless run on stderr: on a terminal one line
// redrawn in place, in a log a line every few seconds of wall time (so short
// runs, tests among them, print none). --quiet turns it off.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace colorgame {

// "12.5 of 27.0 s played (46%), 240 fps, 3 s left".
std::string FormatProgress(double played, double total, double fps, double secondsLeft);

class RunProgress {
 public:
  enum class Mode { Off, Terminal, Log };
  static constexpr double kLogEvery = 5.0;        // wall seconds between lines in a log
  static constexpr double kTerminalEvery = 0.25;  // between redraws on a terminal
  // The mode for a run writing to `err`: a terminal only when it is the process's stderr.
  static Mode ModeFor(const std::ostream& err, bool quiet);

  RunProgress(std::ostream& err, Mode mode, double totalSeconds);
  ~RunProgress();
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // After each frame: game seconds played, frames done, wall seconds since the start.
  void Frame(double played, uint64_t frames, double wall);

 private:
  std::string Line() const;
  void Draw();
  void Erase();

  std::ostream& err_;
  Mode mode_;
  double total_;
  double played_ = 0, wall_ = 0, nextAt_;
  uint64_t frames_ = 0;
  bool shown_ = false;  // a terminal line is on screen
  int sink_ = -1;
};

}  // namespace colorgame
