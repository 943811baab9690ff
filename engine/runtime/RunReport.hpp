#pragma once
// What went wrong in a run, for the game's exit code and its last log line.
// Process-wide, like the log (main thread only). Errors and warnings are
// counted as the log writes them; code that refuses data or loses work says
// so here as well.
#include <string>
#include <string_view>

namespace eng {

class RunReport {
 public:
  // Faults fail a headless run: a save failed, an exception left the frame
  // loop, or a budget refused designer data.
  enum class Fault { SaveFailed, FrameLoopException, BudgetRefused };

  // Counts the fault (the caller logs what happened).
  static void Note(Fault fault);
  // Data refused that does not fail the run (a model that would not load, a
  // value clamped at load): counted for the last line only.
  static void NoteRefused();

  static int faults();
  static int faults(Fault fault);
  static int refused();  // refused data of every kind, budget refusals included
  static int errors();
  static int warnings();
  // "N errors, N warnings, N refused data, N faults (...)" since the last Reset.
  static std::string Summary();
  // A run starts counting from here.
  static void Reset();
};

}  // namespace eng
