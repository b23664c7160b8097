/*
 * Tests per-target log filtering and the text form of one record. Directives are comma-separated
 * and are a bare level, a bare target, or target=level. enabled(level, target) uses the directive
 * with the longest target matching whole "::"-separated segments, else the default level.
 */
#include "platform/log.hpp"

#include <gtest/gtest.h>

namespace brivel::log {
namespace {

// "brivel_library" shares the leading characters of "brivel_lib" but not a whole segment, so it
// falls to the Info default.
TEST(LogFilterTest, FallbackShowsOwnDebugButNotOthers) {
  Filter f = Filter::fallback();
  EXPECT_TRUE(f.enabled(Level::Debug, "brivel_lib::db::migrations"));
  EXPECT_TRUE(f.enabled(Level::Debug, "brivel_lib"));
  EXPECT_FALSE(f.enabled(Level::Debug, "other_crate"));
  EXPECT_FALSE(f.enabled(Level::Debug, "brivel_library"));
  EXPECT_TRUE(f.enabled(Level::Info, "other_crate"));
  EXPECT_FALSE(f.enabled(Level::Trace, "brivel_lib"));
}

TEST(LogFilterTest, LongestTargetPrefixWins) {
  auto f = Filter::parse("warn,brivel_lib=info,brivel_lib::db=debug");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->enabled(Level::Debug, "brivel_lib::db::migrations"));
  EXPECT_FALSE(f->enabled(Level::Debug, "brivel_lib::notify"));
  EXPECT_TRUE(f->enabled(Level::Info, "brivel_lib::notify"));
  EXPECT_FALSE(f->enabled(Level::Info, "somewhere"));
  EXPECT_TRUE(f->enabled(Level::Warn, "somewhere"));
}

// "off" silences every target by default. The bare target enables all levels, Trace included, for
// itself and its children, but not for its parent.
TEST(LogFilterTest, OffAndBareTargets) {
  auto f = Filter::parse("off,brivel_lib::db");
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->enabled(Level::Error, "brivel_lib"));
  EXPECT_TRUE(f->enabled(Level::Trace, "brivel_lib::db"));
}

// Refused: empty text, an unknown level, an empty target, a space inside a target, empty
// directives and a second '='.
TEST(LogFilterTest, InvalidDirectivesAreRefused) {
  for (const char* text : {"", "brivel_lib=loud", "=debug", "a b=info", ",,", "info,x=y=z"}) {
    EXPECT_FALSE(Filter::parse(text)) << text;
  }
}

// Numbers and booleans print bare. A string with spaces or quotes is quoted with its inner quotes
// escaped, while a plain string stays unquoted. The level is right-aligned to five characters.
TEST(LogFormatTest, RecordCarriesLevelTargetMessageAndTypedFields) {
  std::string line = format_record(Level::Info, "brivel_lib::db", "database ready",
                                   {{"file", "brivel.sqlite3"},
                                    {"open_ms", 1.5},
                                    {"schema_version", 1},
                                    {"ok", true},
                                    {"error", "disk \"full\""}},
                                   false);
  EXPECT_EQ(line,
            " INFO brivel_lib::db: database ready file=brivel.sqlite3 open_ms=1.5 "
            "schema_version=1 ok=true error=\"disk \\\"full\\\"\"");
}

}  // namespace
}  // namespace brivel::log
