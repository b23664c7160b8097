#include "base/utf8.hpp"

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
    EXPECT_EQ(is_valid_utf8(c.text), c.text == c.repaired);
    EXPECT_TRUE(is_valid_utf8(c.repaired));
  }
}

TEST(JsonTextTest, WritesInvalidStoredTextInsteadOfFailing) {
  Json value = {{"title", "A\xc3("}, {"n", 1}, {"ok", "ñ"}};
  EXPECT_EQ(json_text(value), "{\"title\":\"A\xEF\xBF\xBD(\",\"n\":1,\"ok\":\"ñ\"}");
  EXPECT_EQ(json_text(Json::array({"\xff", nullptr})), "[\"\xEF\xBF\xBD\",null]");
}

}  // namespace
}  // namespace brivel
