/*
 * Checks parse_semver, to_string and compare on semantic version strings. Parsing yields the three
 * numeric parts, the dot-separated pre-release identifiers and the build text, and accepts one
 * optional lowercase leading v. compare orders versions by precedence.
 */
#include "base/semver.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brivel {
namespace {

TEST(SemVerTest, ParsesTheThreeNumbersPreReleaseAndBuild) {
  // The pre-release keeps its identifiers split at the dots, hyphens inside an identifier
  // included. The build text stays one string after the plus sign.
  auto v = parse_semver("1.20.300-beta.2.x-y+build.7");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 20u);
  EXPECT_EQ(v->patch, 300u);
  EXPECT_EQ(v->prerelease, (std::vector<std::string>{"beta", "2", "x-y"}));
  EXPECT_EQ(v->build, "build.7");
  EXPECT_EQ(to_string(*v), "1.20.300-beta.2.x-y+build.7");
  // 18446744073709551615 is the largest 64-bit unsigned value, so a numeric part holds that range.
  // Printing drops the leading v.
  EXPECT_EQ(to_string(*parse_semver("v18446744073709551615.0.0")), "18446744073709551615.0.0");
}

TEST(SemVerTest, RefusesWhatIsNotASemanticVersion) {
  // Each entry is refused: missing or extra parts, leading zeros in numeric parts or numeric
  // pre-release identifiers, empty identifiers, a second plus sign, an underscore, surrounding
  // spaces, a sign, an uppercase or doubled v, and one past the 64-bit maximum.
  for (const char* text : {"",
                           "1",
                           "1.0",
                           "1.0.0.0",
                           "01.0.0",
                           "1.02.0",
                           "1.0.00",
                           "1.0.0-",
                           "1.0.0-a..b",
                           "1.0.0-01",
                           "1.0.0+",
                           "1.0.0+a+b",
                           "1.0.0-a_b",
                           "a.b.c",
                           "1.0.0 ",
                           " 1.0.0",
                           "-1.0.0",
                           "1.-1.0",
                           "18446744073709551616.0.0",
                           "vv1.0.0",
                           "V1.0.0",
                           "1.0.0-beta+",
                           "+1.0.0"}) {
    EXPECT_FALSE(parse_semver(text)) << '"' << text << '"';
  }
}

// Each version is below the next one (the example list of semver.org and more).
TEST(SemVerTest, OrdersByPrecedence) {
  const char* ascending[] = {
      "0.0.1",      "0.1.0",        "0.9.0",         "0.10.0",        "1.0.0-0",
      "1.0.0-2",    "1.0.0-10",     "1.0.0-alpha",   "1.0.0-alpha.1", "1.0.0-alpha.beta",
      "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",    "1.0.0",
      "1.0.1-beta", "1.0.1",        "1.0.2-alpha",   "1.0.10",        "1.1.0",
      "2.0.0",      "10.0.0"};
  const std::size_t n = std::size(ascending);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // i <=> j is the expected std::strong_ordering for every pair, including each version
      // against itself. compare must therefore agree in both directions and report equal on the
      // diagonal.
      auto expected = i <=> j;
      EXPECT_EQ(compare(*parse_semver(ascending[i]), *parse_semver(ascending[j])), expected)
          << ascending[i] << " vs " << ascending[j];
    }
  }
}

TEST(SemVerTest, BuildMetadataAndALeadingVDoNotChangePrecedence) {
  // Build metadata and a leading v are ignored, but a pre-release still sorts below its release
  // even when it carries build metadata.
  EXPECT_EQ(compare(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b")),
            std::strong_ordering::equal);
  EXPECT_EQ(compare(*parse_semver("v1.2.3"), *parse_semver("1.2.3")), std::strong_ordering::equal);
  EXPECT_EQ(compare(*parse_semver("1.0.0-rc.1+x"), *parse_semver("1.0.0")),
            std::strong_ordering::less);
}

}  // namespace
}  // namespace brivel
