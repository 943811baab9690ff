#pragma once
// Parsing JSON text that comes from files. The JSON library's lexer takes a
// NUL byte for the end of input, so "{...}\0junk" would be accepted: every
// file-borne JSON text is parsed through ParseJsonText, which refuses NUL.
#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/TypeInfo.hpp"

namespace eng {

// The parsed document, or nullopt with `why` set ("byte 12: a NUL byte ...",
// or the parser's message with its position).
std::optional<Json> ParseJsonText(std::string_view text, std::string* why = nullptr);

// Readers that walk a document recursively (a model library's) overflow the
// stack on a file of nested brackets; this finds one cheaply, before any
// parse: the byte offset where arrays and objects (outside strings) first
// nest deeper than `maxDepth`, or npos.
std::size_t FindJsonNestingPast(std::string_view text, int maxDepth);

}  // namespace eng
