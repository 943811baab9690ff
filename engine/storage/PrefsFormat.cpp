/*
 * Converts the preferences map to a line-based text file and back. The file is a header line with
 * the version, one line per entry (kind, value, escaped key), and a last line with a CRC-32 of
 * everything before it. Decoding checks the ending and the checksum first, then the header, then
 * the entries, and gives up at the first problem, so the caller gets either the complete map or an
 * error. Floats travel as their bit pattern, with a readable number beside it for people.
 */
#include "engine/storage/PrefsFormat.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/storage/Crc32.hpp"

namespace eng {
namespace {

constexpr std::string_view kHeaderName = "eng-prefs ";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kTrailer = "crc32 ";

// Bytes that may stand in a key as they are. Control characters, space, DEL, '%' and non-ASCII
// bytes get escaped, so a key cannot break its line: "my key" is written as "my%20key". The
// parameter is unsigned so that bytes from 0x80 up do not turn negative.
bool IsBare(unsigned char c) { return c > 0x20 && c < 0x7F && c != '%'; }

std::string EscapeKey(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : key) {
    if (IsBare(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> UnescapeKey(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Both digits must be present: in "%41" i is 0 and the size 3, which passes, while "%4" is
      // refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int h = HexDigit(text[i + 1]), l = HexDigit(text[i + 2]);
      if (h < 0 || l < 0) return std::nullopt;
      out += static_cast<char>(h * 16 + l);
      i += 2;
    } else if (IsBare(c)) {
      out += static_cast<char>(c);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string Hex8(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
  return buf;
}

std::optional<std::uint32_t> ParseHex8(std::string_view s) {
  if (s.size() != 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    // Upper case is refused, although HexDigit would take it, because Hex8 writes lower case only.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(HexDigit(c));
  }
  return v;
}

std::optional<std::int32_t> ParseInt(std::string_view s) {
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that does not fit, so the end test is what refuses
  // "12x"; a number out of range shows up in ec.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  // Refuses padded spellings such as "007" and "-05", which the encoder does not produce.
  if (s[0] == '+' || (s.size() > 1 && s[0] == '0') || (s.size() > 2 && s[0] == '-' && s[1] == '0')) return std::nullopt;
  return v;
}

// The shortest %g text that reads back as the same float; the same bytes on
// every platform (not every standard library formats floats with to_chars).
std::string Readable(std::uint32_t bits) {
  const float f = __builtin_bit_cast(float, bits);
  // A NaN differs from itself. Its exact bits are not shown here, but the hex field beside this
  // text keeps them.
  if (f != f) return (bits >> 31) ? "-nan" : "nan";
  char buf[32];
  // Nine significant digits identify any finite float, so the loop ends with a faithful text.
  // Comparing bits instead of values keeps -0 apart from 0. For 0x3dcccccd one digit is enough:
  // "0.1".
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (__builtin_bit_cast(std::uint32_t, std::strtof(buf, nullptr)) == bits) break;
  }
  return buf;
}

// Splits off the text before the next space; nullopt when there is none.
std::optional<std::string_view> Field(std::string_view& rest) {
  auto sp = rest.find(' ');
  if (sp == std::string_view::npos) return std::nullopt;
  auto f = rest.substr(0, sp);
  // Drops the space as well. Two spaces in a row therefore give an empty field, which the number
  // parsers refuse.
  rest.remove_prefix(sp + 1);
  return f;
}

Error Damaged(std::string what) { return Error{EINVAL, std::move(what)}; }

}  // namespace

std::string EncodePrefs(const PrefsMap& values) {
  std::string out(kHeaderName);
  out += kVersion;
  out += '\n';
  for (const auto& [key, value] : values) {
    if (auto* i = std::get_if<std::int32_t>(&value)) {
      out += "i " + std::to_string(*i) + " ";
    } else {
      auto bits = std::get<FloatBits>(value).bits;
      out += "f " + Hex8(bits) + " " + Readable(bits) + " ";
    }
    out += EscapeKey(key);
    out += '\n';
  }
  // Taken before the trailer is added, so it covers the header and the entries up to and including
  // the last line break.
  const std::uint32_t crc = Crc32(out);
  out += kTrailer;
  out += Hex8(crc);
  out += '\n';
  return out;
}

Result<PrefsMap> DecodePrefs(std::string_view file) {
  if (file.empty()) return Damaged("the file is empty");
  if (file.back() != '\n') return Damaged("the file is cut short (no final line end)");
  // Without the final line end, rfind finds the break in front of the checksum line and not the
  // one after it.
  file.remove_suffix(1);
  auto lastBreak = file.rfind('\n');
  if (lastBreak == std::string_view::npos) return Damaged("the file is cut short (no checksum line)");
  std::string_view trailer = file.substr(lastBreak + 1);
  // Keeps its closing line break: the checksum was computed over it, and nextLine relies on
  // finding it.
  std::string_view body = file.substr(0, lastBreak + 1);
  if (trailer.substr(0, kTrailer.size()) != kTrailer) return Damaged("the file is cut short (no checksum line)");
  auto stored = ParseHex8(trailer.substr(kTrailer.size()));
  if (!stored) return Damaged("the checksum line is malformed");
  if (*stored != Crc32(body)) return Damaged("the checksum does not match the content");

  auto nextLine = [&body]() {
    auto nl = body.find('\n');  // body ends with '\n', so one is always found
    auto line = body.substr(0, nl);
    body.remove_prefix(nl + 1);
    return line;
  };
  std::string_view header = nextLine();
  if (header.substr(0, kHeaderName.size()) != kHeaderName) return Damaged("the header line is not a preferences header");
  if (header.substr(kHeaderName.size()) != kVersion)
    return Damaged("unsupported format version \"" + std::string(header.substr(kHeaderName.size())) + "\"");

  PrefsMap values;
  for (int lineNo = 2; !body.empty(); ++lineNo) {
    std::string_view rest = nextLine();
    auto bad = [&](std::string_view why) { return Damaged("line " + std::to_string(lineNo) + ": " + std::string(why)); };
    auto kind = Field(rest);
    if (!kind) return bad("malformed entry");
    PrefValue value;
    if (*kind == "i") {
      auto text = Field(rest);
      auto v = text ? ParseInt(*text) : std::nullopt;
      if (!v) return bad("malformed integer");
      value = *v;
    } else if (*kind == "f") {
      auto text = Field(rest);
      auto bits = text ? ParseHex8(*text) : std::nullopt;
      // The readable number must be there, but its text is ignored; the value comes from the hex
      // bits alone.
      if (!bits || !Field(rest)) return bad("malformed float");
      value = FloatBits{*bits};
    } else {
      return bad("unknown entry kind");
    }
    auto key = UnescapeKey(rest);
    if (!key) return bad("malformed key");
    // Compared after unescaping, so "a" and "%61" count as the same key.
    if (!values.emplace(std::move(*key), value).second) return bad("the key appears twice");
  }
  return values;
}

}  // namespace eng
