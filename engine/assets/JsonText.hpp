#pragma once
// Parsing JSON text that comes from files. The JSON library's lexer takes a
// NUL byte for the end of input, so "{...}\0junk" would be accepted: every
// file-borne JSON text is parsed through ParseJsonText, which refuses NUL.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/TypeInfo.hpp"

namespace eng {

// Values (numbers, strings, lists, objects...) one document may hold. A parsed
// value costs up to about a hundred bytes whatever its text, so a file of a
// few megabytes of "[[],[],..." could otherwise take gigabytes.
inline constexpr std::size_t kMaxJsonValues = 4000000;

// The parsed document, or nullopt with `why` set ("byte 12: a NUL byte ...",
// or the parser's message with its position).
// More than `maxValues` values refuse the document as the parser reaches them.
std::optional<Json> ParseJsonText(std::string_view text, std::string* why = nullptr,
                                  std::size_t maxValues = kMaxJsonValues);

// Readers that walk a document recursively (a model library's) overflow the
// stack on a file of nested brackets; this finds one cheaply, before any
// parse: the byte offset where arrays and objects (outside strings) first
// nest deeper than `maxDepth`, or npos.
std::size_t FindJsonNestingPast(std::string_view text, int maxDepth);

}  // namespace eng
