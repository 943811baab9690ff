/*
 * Wraps one UTF-8 string in a small binary record stream and takes it out again. The writer emits
 * a fixed header, the string record with its length prefix, and an end byte, after checking that
 * the text is one the format can hold. The reader walks the same sequence with a bounds-checked
 * cursor and returns at the first mismatch with a code and a text, so each later step may rely on
 * the earlier checks. The string is copied out only after the end record has been seen and no
 * bytes remain.
 */
#include "engine/storage/Nrbf.hpp"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/storage/Utf8.hpp"

namespace eng {
namespace {

enum RecordType : unsigned char {
  kHeader = 0,
  kObjectString = 6,
  kMessageEnd = 11,
};

// Record types 0..17, 21 and 22 exist in the format; the rest do not.
bool IsKnownRecordType(unsigned char t) { return t <= 17 || t == 21 || t == 22; }

// Low byte first, whatever the machine's own byte order. Shifting the unsigned value keeps
// negative numbers well defined: -1 becomes four 0xFF bytes.
void PutInt32(std::string& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// A cursor over the stream. Byte and Int32 return nullopt without moving when too few bytes are
// left.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  std::size_t pos() const { return pos_; }
  std::size_t left() const { return s_.size() - pos_; }
  std::optional<unsigned char> Byte() {
    if (left() < 1) return std::nullopt;
    return static_cast<unsigned char>(s_[pos_++]);
  }
  std::optional<std::int32_t> Int32() {
    if (left() < 4) return std::nullopt;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(s_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<std::int32_t>(u);
  }
  // Does no check of its own: n must not exceed left(), or pos_ passes the end and left() wraps
  // round to a huge number.
  std::string_view Take(std::size_t n) {
    auto v = s_.substr(pos_, n);
    pos_ += n;
    return v;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

NrbfError Fail(NrbfErrc code, std::string text) { return NrbfError{code, "binary stream: " + std::move(text)}; }

NrbfError Truncated(const Reader& r, std::string_view inside) {
  // pos plus left is the size of the whole stream, so the message names its end, however far
  // reading got.
  return Fail(NrbfErrc::Truncated, "ends at byte " + std::to_string(r.pos() + r.left()) + " inside " + std::string(inside));
}

}  // namespace

Result<std::string> WriteNrbfString(std::string_view utf8) {
  // Checked before the length is narrowed to 32 bits below; it also keeps the length within what
  // the reader's five-byte prefix accepts.
  if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return Error{EINVAL, "cannot write a binary stream: the string is longer than 2^31-1 bytes"};
  if (auto bad = FindInvalidUtf8(utf8))
    return Error{EINVAL, "cannot write a binary stream: the string is not valid UTF-8 at byte " + std::to_string(*bad)};

  std::string out;
  // The framing takes at most 28 bytes: 17 for the header, 5 for the string's type and id, up to 5
  // for the length and 1 for the end. One allocation is therefore enough.
  out.reserve(utf8.size() + 32);
  out += static_cast<char>(kHeader);
  PutInt32(out, 1);   // root id
  PutInt32(out, -1);  // header id
  PutInt32(out, 1);   // major version
  PutInt32(out, 0);   // minor version
  out += static_cast<char>(kObjectString);
  PutInt32(out, 1);   // object id = root id
  // Length in 7-bit groups, low group first, high bit = more follows.
  auto len = static_cast<std::uint32_t>(utf8.size());
  // The test comes last so that an empty string still gets its one length byte, 0. A length of 300
  // gives 0xAC (the low seven bits, 44, plus the high bit) and then 0x02; the reader adds 44 and 2
  // << 7 to get 300 back.
  do {
    unsigned char b = len & 0x7F;
    len >>= 7;
    if (len) b |= 0x80;
    out += static_cast<char>(b);
  } while (len);
  out.append(utf8);
  out += static_cast<char>(kMessageEnd);
  return out;
}

Result<std::string, NrbfError> ReadNrbfString(std::string_view stream, std::size_t maxStringBytes) {
  Reader r(stream);

  auto type = r.Byte();
  if (!type) return Fail(NrbfErrc::Truncated, "is empty");
  if (*type != kHeader)
    return Fail(NrbfErrc::NotAHeader, "does not start with a header record (record type " + std::to_string(*type) + ")");
  auto rootId = r.Int32();
  auto headerId = r.Int32();
  auto major = r.Int32();
  auto minor = r.Int32();
  // One test covers all four reads: a failed Int32 does not move, so the ones after it fail as
  // well. The header id has to be present, but its value is not checked.
  if (!rootId || !headerId || !major || !minor) return Truncated(r, "the header record");
  if (*rootId <= 0) return Fail(NrbfErrc::BadRootId, "the root object id " + std::to_string(*rootId) + " is not positive");
  if (*major != 1 || *minor != 0)
    return Fail(NrbfErrc::UnsupportedVersion,
                "version " + std::to_string(*major) + "." + std::to_string(*minor) + " is not 1.0");

  type = r.Byte();
  if (!type) return Truncated(r, "the stream: no root object");
  if (*type != kObjectString) {
    if (!IsKnownRecordType(*type))
      return Fail(NrbfErrc::UnknownRecordType, "unknown record type " + std::to_string(*type) + " at byte " + std::to_string(r.pos() - 1));
    return Fail(NrbfErrc::RootNotString,
                "the root object is not a string (record type " + std::to_string(*type) + ")");
  }
  auto objectId = r.Int32();
  if (!objectId) return Truncated(r, "the string record");
  if (*objectId != *rootId)
    return Fail(NrbfErrc::ObjectIdMismatch, "the string has object id " + std::to_string(*objectId) +
                                                ", but the header names root id " + std::to_string(*rootId));

  std::uint32_t length = 0;
  for (int i = 0;; ++i) {
    if (i == 5) return Fail(NrbfErrc::LengthPrefixTooLong, "the string's length prefix is longer than 5 bytes");
    auto b = r.Byte();
    if (!b) return Truncated(r, "the string's length prefix");
    // The fifth byte lands at bit 28, so 7 fills bits 28 to 30 and gives at most 2^31-1, while 8
    // would reach bit 31.
    if (i == 4 && *b > 0x07) {
      if (*b & 0x80) return Fail(NrbfErrc::LengthPrefixTooLong, "the string's length prefix is longer than 5 bytes");
      return Fail(NrbfErrc::LengthPrefixTooLong, "the string's length prefix exceeds 2^31-1");
    }
    length |= static_cast<std::uint32_t>(*b & 0x7F) << (7 * i);
    if (!(*b & 0x80)) break;
  }
  // Both limits must hold before Take, which relies on them. The caller's cap is tested first, so
  // a length that breaks both is reported as StringTooLarge.
  if (length > maxStringBytes)
    return Fail(NrbfErrc::StringTooLarge, "the string's length " + std::to_string(length) + " exceeds the limit of " +
                                              std::to_string(maxStringBytes) + " bytes");
  if (length > r.left())
    return Fail(NrbfErrc::LengthBeyondData, "the string's length " + std::to_string(length) + " exceeds the " +
                                                std::to_string(r.left()) + " bytes that follow");
  // Kept so that a bad byte is reported by its place in the stream. With a one-byte length the
  // text starts at byte 23, so a fault at index 2 is reported as byte 25.
  const std::size_t textStart = r.pos();
  std::string_view text = r.Take(length);
  if (auto bad = FindInvalidUtf8(text))
    return Fail(NrbfErrc::InvalidUtf8, "the string is not valid UTF-8 at byte " + std::to_string(textStart + *bad));

  type = r.Byte();
  if (!type) return Fail(NrbfErrc::MissingMessageEnd, "ends after the string without an end record");
  if (*type != kMessageEnd) {
    if (!IsKnownRecordType(*type))
      return Fail(NrbfErrc::UnknownRecordType,
                  "unknown record type " + std::to_string(*type) + " at byte " + std::to_string(r.pos() - 1));
    return Fail(NrbfErrc::UnexpectedRecord,
                "record type " + std::to_string(*type) + " follows the root string instead of the end record");
  }
  if (r.left() != 0)
    return Fail(NrbfErrc::TrailingBytes, std::to_string(r.left()) + " bytes follow the end record");
  return std::string(text);
}

}  // namespace eng
