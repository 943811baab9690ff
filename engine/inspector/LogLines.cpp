/*
 * Keeps log lines in a fixed ring that a log sink fills for as long as it lives, and matches lines
 * against the panel's level switches and text.
 */
#include "engine/inspector/LogLines.hpp"

#include <algorithm>
#include <cctype>

namespace eng::inspector {

bool LogFilter::Shows(const LogLine& line) const {
  const bool level = line.level == LogLevel::Info ? info : line.level == LogLevel::Warning ? warning : error;
  if (!level) return false;
  if (text.empty()) return true;
  return std::search(line.text.begin(), line.text.end(), text.begin(), text.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != line.text.end();
}

// At least one slot, since Add and at take positions modulo the size.
LogLines::LogLines(size_t capacity) : lines_(std::max<size_t>(1, capacity)) {}

void LogLines::Add(LogLevel level, std::string_view text) {
  LogLine& l = lines_[next_];
  l.level = level;
  l.text.assign(text);
  l.number = ++total_;
  next_ = (next_ + 1) % lines_.size();
  count_ = std::min(count_ + 1, lines_.size());
  if (level == LogLevel::Error) ++unseenErrors_;
}

// The sink holds a reference, so lines must outlive this object.
LogSinkTo::LogSinkTo(LogLines& lines)
    : id_(Log::AddSink([&lines](LogLevel level, std::string_view text) { lines.Add(level, text); })) {}

LogSinkTo::~LogSinkTo() { Log::RemoveSink(id_); }

}  // namespace eng::inspector
