/*
 * Checks that trim_unicode strips Unicode white space such as no-break and ideographic spaces but
 * keeps zero-width spaces and invalid bytes. Also checks that count_chars counts code points: the
 * runner sequence counts 4, and each invalid byte counts 1.
 */
#include "logic/text.hpp"

#include <gtest/gtest.h>

namespace brivel {
namespace {

TEST(TextTest, TrimsUnicodeWhiteSpaceAndCountsScalarValues) {
  struct Case {
    std::string in;
    std::string trimmed;
    std::size_t chars;
  };
  const Case cases[] = {
      {"  Leer  ", "Leer", 4},
      {"\t\n\u00A0\u3000Año\u2003", "Año", 3},
      {"   ", "", 0},
      {"", "", 0},
      {"🏃‍♀️ correr", "🏃‍♀️ correr", 11},
      {"a\u200Bb", "a\u200Bb", 3},  // zero-width space is not white space
      {"\xff x \xfe", "\xff x \xfe", 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_unicode(c.in), c.trimmed) << c.in;
    EXPECT_EQ(count_chars(trim_unicode(c.in)), c.chars) << c.in;
  }
}

}  // namespace
}  // namespace brivel
