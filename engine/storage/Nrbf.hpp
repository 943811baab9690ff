#pragma once
// The binary object stream format, reduced to the one shape save files use:
// a header record, one string record as the root object, the end record.
// The reader accepts that shape only and never trusts a size it has not
// checked against the bytes present.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/storage/Result.hpp"

namespace eng {

enum class NrbfErrc {
  Truncated,            // the stream ends inside a record
  NotAHeader,           // the first record is not the header
  BadRootId,            // the header's root id is 0 or less
  UnsupportedVersion,   // not version 1.0
  UnknownRecordType,    // a byte that is no record type of the format
  RootNotString,        // the root record is a known record, but not a string
  ObjectIdMismatch,     // the string's id is not the header's root id
  LengthPrefixTooLong,  // more than five length bytes, or a fifth above 7
  StringTooLarge,       // longer than the caller's cap
  LengthBeyondData,     // longer than the bytes that follow
  InvalidUtf8,
  MissingMessageEnd,    // the stream stops after the string
  UnexpectedRecord,     // a record other than the end after the string
  TrailingBytes,        // bytes after the end record
};

struct NrbfError {
  NrbfErrc code;
  std::string text;
};

inline constexpr std::size_t kNrbfDefaultMaxString = 64u << 20;

// Fails (code EINVAL) for text that is not valid UTF-8 or longer than 2^31-1
// bytes, which no reader could take back.
Result<std::string> WriteNrbfString(std::string_view utf8);

Result<std::string, NrbfError> ReadNrbfString(std::string_view stream,
                                              std::size_t maxStringBytes = kNrbfDefaultMaxString);

}  // namespace eng
