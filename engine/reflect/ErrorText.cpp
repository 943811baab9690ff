/*
 * Builds bounded text for error lines from strings, numbers and JSON paths. FormatJsonPath also
 * runs overlong segments through QuoteForError, so one huge key can't fill the path.
 */
#include "engine/reflect/ErrorText.hpp"

#include <cstdio>

namespace eng {

std::string QuoteForError(std::string_view text) {
  if (text.size() <= kMaxQuotedBytes) return "'" + std::string(text) + "'";
  // With 200 bytes and a three-byte character starting at byte 159, cut moves from 160 back to
  // 159, dropping that character whole.
  std::size_t cut = kMaxQuotedBytes;
  // Back off continuation bytes so the line stays valid UTF-8.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "'" + std::string(text.substr(0, cut)) + "...' (" + std::to_string(text.size()) + " bytes)";
}

std::string NumberForError(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

namespace {
bool IsIndex(const std::string& s) { return !s.empty() && s[0] == '['; }
}  // namespace

std::string FormatJsonPath(const std::vector<std::string>& segments) {
  // Units: a segment and the index segments after it ("children" "[0]").
  std::vector<std::string> units;
  for (const std::string& s : segments) {
    if (s.empty()) continue;
    if (IsIndex(s) && !units.empty())
      units.back() += s.size() > kMaxQuotedBytes ? QuoteForError(s) : s;
    else
      units.push_back(s.size() > kMaxQuotedBytes ? QuoteForError(s) : s);
  }
  std::string p;
  for (std::size_t i = 0; i < units.size();) {
    // Counts equal neighbouring units. Three children[0] units are written out in full; four
    // become (children[0] x 4).
    std::size_t run = 1;
    while (i + run < units.size() && units[i + run] == units[i]) ++run;
    const std::string text = run >= 4 ? "(" + units[i] + " x " + std::to_string(run) + ")" : units[i];
    for (std::size_t k = 0; k < (run >= 4 ? 1 : run); ++k) {
      if (!p.empty() && !IsIndex(text)) p += '.';
      p += text;
    }
    i += run;
  }
  if (p.empty()) return "$";
  if (p.size() <= kMaxJsonPathBytes) return p;
  // Head gets 320 / 3 = 106 bytes and tail 214, so a shortened path is 325 bytes with the " ... "
  // between them.
  const std::size_t head = kMaxJsonPathBytes / 3, tail = kMaxJsonPathBytes - head;
  return p.substr(0, head) + " ... " + p.substr(p.size() - tail);
}

}  // namespace eng
