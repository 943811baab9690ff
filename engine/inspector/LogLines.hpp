#pragma once
// The engine log as the inspector's log panel shows it: a bounded ring of the
// last lines (a long run keeps its memory), the panel's filter over them, and
// the errors the player has not looked at yet (the overlay's badge).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Log.hpp"

namespace eng::inspector {

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
  uint64_t number = 0;  // counts every line since the start, dropped ones too
};

// What the panel shows: the levels switched on and a text (any case) the line holds.
struct LogFilter {
  bool info = true, warning = true, error = true;
  std::string text;
  bool Shows(const LogLine& line) const;
};

class LogLines {
 public:
  explicit LogLines(size_t capacity = 1000);
  void Add(LogLevel level, std::string_view text);
  size_t size() const { return count_; }
  size_t capacity() const { return lines_.size(); }
  // Oldest first.
  const LogLine& at(size_t i) const { return lines_[(next_ + lines_.size() - count_ + i) % lines_.size()]; }
  // Errors since the last MarkSeen (dropped lines count: they were errors all the same).
  int unseenErrors() const { return unseenErrors_; }
  void MarkSeen() { unseenErrors_ = 0; }

 private:
  std::vector<LogLine> lines_;
  size_t next_ = 0, count_ = 0;
  uint64_t total_ = 0;
  int unseenErrors_ = 0;
};

// Keeps the engine log's lines in `lines` while alive (a Log sink).
class LogSinkTo {
 public:
  explicit LogSinkTo(LogLines& lines);
  ~LogSinkTo();
  LogSinkTo(const LogSinkTo&) = delete;
  LogSinkTo& operator=(const LogSinkTo&) = delete;

 private:
  int id_;
};

}  // namespace eng::inspector
