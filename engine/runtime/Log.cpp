/*
 * Prints each message to stderr while the console is on, then passes it to the registered sinks in
 * the order they were added. Sinks, the id counter and the console switch sit in one
 * function-local static, built on first use. A capture is itself a sink, storing lines from its
 * construction to its destruction.
 */
#include "engine/runtime/Log.hpp"

#include <cstdio>

namespace eng {
namespace {
struct SinkEntry {
  int id;
  Log::Sink sink;
};
struct LogState {
  std::vector<SinkEntry> sinks;
  int nextId = 1;
  bool console = true;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  if (s.console) {
    // The view need not end in a null, so its length goes in as the precision.
    std::fprintf(stderr, "%s %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
  }
  // Copy: a sink may add or remove sinks while being called.
  auto sinks = s.sinks;
  for (auto& e : sinks) e.sink(level, message);
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  int id = s.nextId++;
  s.sinks.push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  auto& v = State().sinks;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->id == id) {
      v.erase(it);
      return;
    }
  }
}

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }

LogCapture::LogCapture(bool silenceConsole) : restoreConsole_(State().console) {
  if (silenceConsole) State().console = false;
  // The sink holds this, so the destructor must remove it before lines_ goes away.
  id_ = Log::AddSink([this](LogLevel l, std::string_view t) { lines_.push_back({l, std::string(t)}); });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(id_);
  // Nested captures must end in reverse order, or an older setting is overwritten.
  State().console = restoreConsole_;
}

int LogCapture::count(LogLevel level, std::string_view needle) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
  return n;
}

bool LogCapture::contains(std::string_view needle) const {
  for (auto& l : lines_)
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace eng
