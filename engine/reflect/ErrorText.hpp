#pragma once
// How data from files appears in error lines. A file may hold a string of
// megabytes (a data URI, a path, a key) or nest thousands deep; the error
// must still be one readable line, so quoted text and JSON paths are cut here
// and nowhere else.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Quoted text keeps at most this many bytes; the rest is counted, not copied.
inline constexpr std::size_t kMaxQuotedBytes = 160;
// A formatted JSON path longer than this keeps its start and its end.
inline constexpr std::size_t kMaxJsonPathBytes = 320;

// 'text', or 'first bytes...' (N bytes) when longer than kMaxQuotedBytes
// (cut on a UTF-8 character boundary).
std::string QuoteForError(std::string_view text);

// A number as error lines and ranges show it: 180, 0.01, 1e+09.
std::string NumberForError(double v);

// Path segments ("objects", "[0]", "children", "[2]") as one path:
// objects[0].children[2]. A field and its indices repeated four or more times
// in a row is written once with its count, (children[0] x 1000); a path still
// too long keeps its first and last parts around "...". Empty: "$".
std::string FormatJsonPath(const std::vector<std::string>& segments);

}  // namespace eng
