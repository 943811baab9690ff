/*
 * Pins the byte layout of a stream that holds one string as its root object, and the errors the
 * reader gives for anything else. Streams are put together by hand from a header, a string record
 * and an end byte, then compared with the writer's output or fed to the reader. Rejections are
 * matched by error code, so the order in which the reader makes its checks is part of what is
 * tested. The last test calls the UTF-8 checker on its own.
 */
#include "engine/storage/Nrbf.hpp"
#include "engine/storage/Utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {
using eng::NrbfErrc;

// Takes ints so that values such as 0xFF need no cast at the call, and appends byte by byte so
// that zeros are kept; a string literal would end at the first one.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Header: record 0, root id 1, header id -1, version 1.0 (all little-endian).
const std::string kHeader = Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});

TEST(Nrbf, WritesThePublishedLayout) {
  // Record type 6, object id 1 in four bytes, the length 2, the text, and 0x0B as the end of the
  // message.
  EXPECT_EQ(eng::WriteNrbfString("hi").value(), kHeader + Bytes({0x06, 1, 0, 0, 0, 0x02, 'h', 'i', 0x0B}));
  EXPECT_EQ(eng::WriteNrbfString("").value(), kHeader + Bytes({0x06, 1, 0, 0, 0, 0x00, 0x0B}));
  // 200 = 0b1'1001000: low seven bits with the "more" bit, then 1.
  const std::string text(200, 'x');
  EXPECT_EQ(eng::WriteNrbfString(text).value(), kHeader + Bytes({0x06, 1, 0, 0, 0, 0xC8, 0x01}) + text + Bytes({0x0B}));
}

TEST(Nrbf, RoundTripsAcrossLengthPrefixSizes) {
  // The length prefix carries seven bits per byte, so the sizes sit on its steps: 127 takes one
  // byte and 128 two, 16383 two and 16384 three, 2097152 (2^21) four.
  for (std::size_t n : {0, 1, 127, 128, 16383, 16384, 2097152}) {
    std::string text(n, 'a');
    // Four bytes replace four, so the size stays n. One character now spans several bytes, which
    // shows that the prefix counts bytes.
    if (n >= 4) text.replace(0, 4, "\xF0\x9F\x8E\xA8");  // a 4-byte character
    auto stream = eng::WriteNrbfString(text);
    ASSERT_TRUE(stream);
    auto back = eng::ReadNrbfString(stream.value());
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(back.value(), text);
  }
}

TEST(Nrbf, TheWriterRefusesTextTheReaderWouldRefuse) {
  // C0 AF is an overlong form of '/'. Refusing it on writing keeps the writer from producing a
  // stream that cannot be read back.
  auto r = eng::WriteNrbfString("bad \xC0\xAF");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("UTF-8"), std::string::npos);
}

TEST(Nrbf, TakesTheRootIdFromTheHeader) {
  // Header and string record both carry id 7: the reader must compare the two, not expect the 1
  // that the writer uses.
  std::string stream = Bytes({0x00, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}) +
                       Bytes({0x06, 7, 0, 0, 0, 0x02, 'o', 'k', 0x0B});
  auto r = eng::ReadNrbfString(stream);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r.value(), "ok");
}

TEST(Nrbf, RefusesEveryTruncation) {
  // The 200-byte string has a two-byte length prefix, so some cuts fall inside the prefix as well.
  for (const std::string& full : {eng::WriteNrbfString("hi").value(), eng::WriteNrbfString(std::string(200, 'y')).value()}) {
    // Starts with empty input and stops one byte short of the full stream, which would be valid.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
      auto r = eng::ReadNrbfString(full.substr(0, cut));
      ASSERT_FALSE(r) << "cut at " << cut;
      const auto code = r.error().code;
      // Which of the three applies depends on where the cut falls: in the fixed fields, in the
      // text or just after it.
      EXPECT_TRUE(code == NrbfErrc::Truncated || code == NrbfErrc::LengthBeyondData || code == NrbfErrc::MissingMessageEnd)
          << "cut at " << cut << ": " << r.error().text;
      // With only the end byte gone the string is complete, so exactly one error fits.
      if (cut == full.size() - 1) {
        EXPECT_EQ(code, NrbfErrc::MissingMessageEnd);
      }
    }
  }
}

TEST(Nrbf, RefusesMalformedStreamsEachWithItsOwnError) {
  const std::string str = Bytes({0x06, 1, 0, 0, 0});  // string record up to its length
  // Splits the root id into little-endian bytes, which also works for negatives: -5 becomes FB FF
  // FF FF.
  auto header = [](int root, int major, int minor) {
    return Bytes({0x00, root & 0xFF, (root >> 8) & 0xFF, (root >> 16) & 0xFF, (root >> 24) & 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                  major, 0, 0, 0, minor, 0, 0, 0});
  };
  struct Case {
    const char* name;
    std::string stream;
    NrbfErrc expected;
  };
  // Two cases need arithmetic. Five prefix bytes hold 35 bits but a length has 31, so the fifth
  // byte may add at most 7; an 8 there would set bit 31. In "character cut by the length", the
  // length 2 covers E2 82 and leaves AC outside, so the text ends inside a character.
  const Case cases[] = {
      {"starts with a string record", str + Bytes({0x01, 'a', 0x0B}), NrbfErrc::NotAHeader},
      {"root id 0", header(0, 1, 0) + str + Bytes({0x01, 'a', 0x0B}), NrbfErrc::BadRootId},
      {"negative root id", header(-5, 1, 0) + str + Bytes({0x01, 'a', 0x0B}), NrbfErrc::BadRootId},
      {"version 2.0", header(1, 2, 0) + str + Bytes({0x01, 'a', 0x0B}), NrbfErrc::UnsupportedVersion},
      {"version 1.1", header(1, 1, 1) + str + Bytes({0x01, 'a', 0x0B}), NrbfErrc::UnsupportedVersion},
      {"unknown record 18 as root", kHeader + Bytes({18, 0x0B}), NrbfErrc::UnknownRecordType},
      {"unknown record 255 as root", kHeader + Bytes({0xFF, 0x0B}), NrbfErrc::UnknownRecordType},
      {"class record as root", kHeader + Bytes({0x05, 1, 0, 0, 0, 0x0B}), NrbfErrc::RootNotString},
      {"library record before the root", kHeader + Bytes({0x0C, 2, 0, 0, 0, 0x0B}), NrbfErrc::RootNotString},
      {"string array as root", kHeader + Bytes({0x11, 1, 0, 0, 0, 0, 0, 0, 0, 0x0B}), NrbfErrc::RootNotString},
      {"no root object", kHeader + Bytes({0x0B}), NrbfErrc::RootNotString},
      {"second header as root", kHeader + kHeader, NrbfErrc::RootNotString},
      {"object id differs from root id", kHeader + Bytes({0x06, 2, 0, 0, 0, 0x01, 'a', 0x0B}), NrbfErrc::ObjectIdMismatch},
      {"6-byte length prefix", kHeader + str + Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 'a', 0x0B}),
       NrbfErrc::LengthPrefixTooLong},
      {"fifth prefix byte above 7", kHeader + str + Bytes({0x80, 0x80, 0x80, 0x80, 0x08, 'a', 0x0B}),
       NrbfErrc::LengthPrefixTooLong},
      {"claims 2^31-1 bytes", kHeader + str + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a', 0x0B}), NrbfErrc::StringTooLarge},
      {"claims more than present", kHeader + str + Bytes({0x05, 'a', 'b', 0x0B}), NrbfErrc::LengthBeyondData},
      {"overlong '/'", kHeader + str + Bytes({0x02, 0xC0, 0xAF, 0x0B}), NrbfErrc::InvalidUtf8},
      {"overlong 3-byte", kHeader + str + Bytes({0x03, 0xE0, 0x80, 0xAF, 0x0B}), NrbfErrc::InvalidUtf8},
      {"overlong 4-byte", kHeader + str + Bytes({0x04, 0xF0, 0x8F, 0xBF, 0xBF, 0x0B}), NrbfErrc::InvalidUtf8},
      {"surrogate", kHeader + str + Bytes({0x03, 0xED, 0xA0, 0x80, 0x0B}), NrbfErrc::InvalidUtf8},
      {"beyond U+10FFFF", kHeader + str + Bytes({0x04, 0xF4, 0x90, 0x80, 0x80, 0x0B}), NrbfErrc::InvalidUtf8},
      {"lone continuation byte", kHeader + str + Bytes({0x01, 0x80, 0x0B}), NrbfErrc::InvalidUtf8},
      {"character cut by the length", kHeader + str + Bytes({0x02, 0xE2, 0x82, 0xAC, 0x0B}), NrbfErrc::InvalidUtf8},
      {"byte 0xFF", kHeader + str + Bytes({0x01, 0xFF, 0x0B}), NrbfErrc::InvalidUtf8},
      {"second string after the root", kHeader + str + Bytes({0x01, 'a'}) + str + Bytes({0x01, 'b', 0x0B}),
       NrbfErrc::UnexpectedRecord},
      {"unknown record after the root", kHeader + str + Bytes({0x01, 'a', 0x63}), NrbfErrc::UnknownRecordType},
      {"bytes after the end", kHeader + str + Bytes({0x01, 'a', 0x0B, 0x00}), NrbfErrc::TrailingBytes},
  };
  for (const auto& c : cases) {
    auto r = eng::ReadNrbfString(c.stream);
    ASSERT_FALSE(r) << c.name;
    // Compared as ints so that a failure prints the two codes as plain numbers.
    EXPECT_EQ(static_cast<int>(r.error().code), static_cast<int>(c.expected)) << c.name << ": " << r.error().text;
    EXPECT_FALSE(r.error().text.empty()) << c.name;
  }
}

TEST(Nrbf, TheSizeCapIsTheCallers) {
  const std::string stream = eng::WriteNrbfString(std::string(100, 'z')).value();
  // The cap is inclusive and counts the bytes of the text, not of the stream, which is 124 bytes
  // long here.
  EXPECT_TRUE(eng::ReadNrbfString(stream, 100));
  auto r = eng::ReadNrbfString(stream, 99);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, NrbfErrc::StringTooLarge);
}

// The checker skips ASCII in eight-byte steps: a bad or good sequence must be
// found wherever it sits relative to those steps.
TEST(Utf8, FindsTheFirstBadSequenceAtAnyOffset) {
  // 24 offsets put the sequence at each position within an eight-byte step, three times over.
  for (std::size_t pos = 0; pos < 24; ++pos) {
    const std::string ascii(pos, 'a');
    // The b's are a literal of their own because b is a hex digit and would be taken into the \x80
    // escape.
    EXPECT_EQ(eng::FindInvalidUtf8(ascii + "\xED\xA0\x80" + "bbbbbbbbb"), pos) << pos;
    // A sequence cut off by the end of the text is reported where it starts, not at the end.
    EXPECT_EQ(eng::FindInvalidUtf8(ascii + "\xE2\x82"), pos) << pos;
    // The two good characters take 2 + 4 bytes, so the stray continuation byte is at pos + 6.
    EXPECT_EQ(eng::FindInvalidUtf8(ascii + "\xC3\xA9\xF0\x9F\x8E\xA8" + "\x80"), pos + 6) << pos;
    EXPECT_EQ(eng::FindInvalidUtf8(ascii + "\xC3\xA9\xF0\x9F\x8E\xA8" + "bbbbbbbbb"), std::nullopt) << pos;
  }
}

}  // namespace
