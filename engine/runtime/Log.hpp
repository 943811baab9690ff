#pragma once
// The engine log: information, warning and error lines sent to pluggable sinks.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "INFO", "WARNING", "ERROR"

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  // Returns an id for RemoveSink. The console sink (stderr) is installed by
  // default and can be switched off for quiet runs.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static void SetConsoleEnabled(bool enabled);
};

// Captures every line while alive; tests use it to check messages.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  explicit LogCapture(bool silenceConsole = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Number of lines at `level` whose text contains `needle`.
  int count(LogLevel level, std::string_view needle) const;
  bool contains(std::string_view needle) const;

 private:
  std::vector<Line> lines_;
  int id_;
  bool restoreConsole_;
};

}  // namespace eng
