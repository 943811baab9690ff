/*
 * Keeps one program-wide set of fault, refusal and log-line tallies, all reached through State(),
 * and turns them into a one-line summary.
 */
#include "engine/runtime/RunReport.hpp"

#include "engine/runtime/Log.hpp"

namespace eng {
namespace {
struct Counts {
  int faults[3] = {};
  int refused = 0, errors = 0, warnings = 0;
};
Counts& State() {
  // The log counts through a sink installed with the first use.
  static Counts c;
  // Added once; lines logged before the first State() call are not counted.
  static const int sink = Log::AddSink([](LogLevel level, std::string_view) {
    if (level == LogLevel::Error) ++c.errors;
    if (level == LogLevel::Warning) ++c.warnings;
  });
  (void)sink;
  return c;
}
// Indexed by Fault value, so the order must follow the enum and the length the 3 in Counts.
const char* const kFaultNames[] = {"failed saves", "exceptions out of the frame loop", "budget refusals"};
}  // namespace

void RunReport::Note(Fault fault) {
  Counts& c = State();
  ++c.faults[static_cast<int>(fault)];
  // A budget refusal raises both tallies; NoteRefused leaves the faults alone.
  if (fault == Fault::BudgetRefused) ++c.refused;
}

void RunReport::NoteRefused() { ++State().refused; }

int RunReport::faults() {
  int n = 0;
  for (int f : State().faults) n += f;
  return n;
}
int RunReport::faults(Fault fault) { return State().faults[static_cast<int>(fault)]; }
int RunReport::refused() { return State().refused; }
int RunReport::errors() { return State().errors; }
int RunReport::warnings() { return State().warnings; }

std::string RunReport::Summary() {
  const Counts& c = State();
  std::string s = std::to_string(c.errors) + " errors, " + std::to_string(c.warnings) + " warnings, " +
                  std::to_string(c.refused) + " refused data, " + std::to_string(faults()) + " faults";
  std::string detail;
  // Kinds at zero are left out: {2, 0, 1} gives "2 failed saves, 1 budget refusals".
  for (int i = 0; i < 3; ++i)
    if (c.faults[i]) detail += (detail.empty() ? "" : ", ") + std::to_string(c.faults[i]) + " " + kFaultNames[i];
  return detail.empty() ? s : s + " (" + detail + ")";
}

// The sink stays installed and goes on counting into the same object.
void RunReport::Reset() { State() = Counts{}; }

}  // namespace eng
