/*
 * Checks the UTF-8 helpers and json_text. replace_invalid_utf8 turns each bad byte into U+FFFD,
 * and is_valid_utf8 must agree with it. decode_utf8 returns one scalar value and its byte length,
 * or nothing for any ill-formed sequence. is_white_space classifies code points, and json_text
 * writes stored text with bad bytes replaced rather than failing.
 */
#include "base/utf8.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/json_text.hpp"

namespace brivel {
namespace {

TEST(Utf8Test, InvalidBytesAreEachReplacedAndValidTextIsKept) {
  struct Case {
    std::string text;
    std::string repaired;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // Every byte that cannot begin or continue a valid sequence gets its own U+FFFD. The cut
  // four-byte sequence at the end gives three replacements, not one, and overlong, surrogate and
  // out-of-range forms are replaced byte by byte.
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"ñandú 🏃 \u20ac", "ñandú 🏃 \u20ac"},
      {"\xff", r},
      {"A\xc3(", "A" + r + "("},             // a sequence cut short
      {"a\xc3", "a" + r},                    // cut short by the end
      {"\xc0\xaf", r + r},                   // an overlong form
      {"\xe0\x80\xaf", r + r + r},           // another
      {"\xed\xa0\x80", r + r + r},           // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},   // above U+10FFFF
      {"\x80x", r + "x"},                    // a lone continuation byte
      {"ok\xf0\x9f\x8f", "ok" + r + r + r},  // a four-byte sequence without its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(replace_invalid_utf8(c.text), c.repaired);
    // Text counts as valid exactly when repairing it changes nothing.
    EXPECT_EQ(is_valid_utf8(c.text), c.text == c.repaired);
    EXPECT_TRUE(is_valid_utf8(c.repaired));
  }
}

TEST(Utf8Test, DecodesScalarValuesAndRefusesWhatTheStrictRulesRefuse) {
  struct Case {
    std::string text;
    std::optional<CodePoint> decoded;
  };
  const Case cases[] = {
      {"A", CodePoint{U'A', 1}},
      {"\xc3\xb1x", CodePoint{0xF1, 2}},
      {"\xe2\x82\xac", CodePoint{0x20AC, 3}},
      {"\xf0\x9f\x8f\x83", CodePoint{0x1F3C3, 4}},
      {"\xf4\x8f\xbf\xbf", CodePoint{0x10FFFF, 4}},
      {"\xff", std::nullopt},
      {"\xc3", std::nullopt},          // cut short
      {"\xc0\xaf", std::nullopt},      // overlong
      {"\xed\xa0\x80", std::nullopt},  // surrogate
      {"\x80", std::nullopt},          // lone continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    // Decodes at offset 0. length is the number of bytes consumed, and any ill-formed start gives
    // nullopt rather than a replacement character.
    const std::optional<CodePoint> d = decode_utf8(c.text, 0);
    ASSERT_EQ(d.has_value(), c.decoded.has_value());
    if (d) {
      EXPECT_EQ(d->value, c.decoded->value);
      EXPECT_EQ(d->length, c.decoded->length);
    }
  }
  // Tab, carriage return, space, next line, no-break space, em space and ideographic space count
  // as white space.
  for (char32_t space : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x2003, 0x3000}) {
    EXPECT_TRUE(is_white_space(space)) << static_cast<std::uint32_t>(space);
  }
  // Zero-width space, byte order mark, soft hyphen and NUL do not count as white space.
  for (char32_t other : {0x61, 0x200B, 0xFEFF, 0xAD, 0x00}) {
    EXPECT_FALSE(is_white_space(other)) << static_cast<std::uint32_t>(other);
  }
}

TEST(JsonTextTest, WritesInvalidStoredTextInsteadOfFailing) {
  Json value = {{"title", "A\xc3("}, {"n", 1}, {"ok", "ñ"}};
  // Keys come out in the order they were inserted, and a bad byte in a string becomes U+FFFD
  // instead of an error.
  EXPECT_EQ(json_text(value), "{\"title\":\"A\xEF\xBF\xBD(\",\"n\":1,\"ok\":\"ñ\"}");
  EXPECT_EQ(json_text(Json::array({"\xff", nullptr})), "[\"\xEF\xBF\xBD\",null]");
}

}  // namespace
}  // namespace brivel
