/*
 * Tests the logging module: the level filter, the text form of one record, and the UTC timestamp
 * at the start of written records. A Filter decides per level and target. Targets match on whole
 * :: segments, the longest matching directive applies, and a bare level sets the default.
 * Filter::parse gives nothing at all for malformed text rather than a partial filter.
 */
#include "lib/log.hpp"

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/captured_output.hpp"

namespace brivel::log {
namespace {

TEST(LogFilterTest, FallbackShowsOwnDebugButNotOthers) {
  // The fallback shows debug for brivel_lib and every target below it, info for all others, and
  // trace for none.
  Filter f = Filter::fallback();
  EXPECT_TRUE(f.enabled(Level::Debug, "brivel_lib::db::migrations"));
  EXPECT_TRUE(f.enabled(Level::Debug, "brivel_lib"));
  EXPECT_FALSE(f.enabled(Level::Debug, "other_crate"));
  // brivel_library shares the text prefix but not a whole segment, so it gets the default level.
  EXPECT_FALSE(f.enabled(Level::Debug, "brivel_library"));
  EXPECT_TRUE(f.enabled(Level::Info, "other_crate"));
  EXPECT_FALSE(f.enabled(Level::Trace, "brivel_lib"));
}

TEST(LogFilterTest, LongestTargetPrefixWins) {
  // brivel_lib::db::migrations matches both brivel_lib and brivel_lib::db. The longer one wins, so
  // debug passes, while brivel_lib::notify only reaches info. Targets that match nothing fall back
  // to warn.
  auto f = Filter::parse("warn,brivel_lib=info,brivel_lib::db=debug");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->enabled(Level::Debug, "brivel_lib::db::migrations"));
  EXPECT_FALSE(f->enabled(Level::Debug, "brivel_lib::notify"));
  EXPECT_TRUE(f->enabled(Level::Info, "brivel_lib::notify"));
  EXPECT_FALSE(f->enabled(Level::Info, "somewhere"));
  EXPECT_TRUE(f->enabled(Level::Warn, "somewhere"));
}

TEST(LogFilterTest, OffAndBareTargets) {
  // A target with no level enables every level for it, down to trace, while off silences
  // everything else.
  auto f = Filter::parse("off,brivel_lib::db");
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->enabled(Level::Error, "brivel_lib"));
  EXPECT_TRUE(f->enabled(Level::Trace, "brivel_lib::db"));
}

TEST(LogFilterTest, InvalidDirectivesAreRefused) {
  // Empty text, an unknown level, an empty target, a space inside a target, empty directives and a
  // second equals sign must each reject the whole text.
  for (const char* text : {"", "brivel_lib=loud", "=debug", "a b=info", ",,", "info,x=y=z"}) {
    EXPECT_FALSE(Filter::parse(text)) << text;
  }
}

TEST(LogFormatTest, RecordCarriesLevelTargetMessageAndTypedFields) {
  // Fields keep their types in the output: numbers and booleans print bare. The string with spaces
  // and quotes is wrapped in quotes, with its inner quotes backslash-escaped.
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

// Sets the process's time zone while it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Keeps any earlier TZ so it can be restored; tzset makes the C library reread the variable
    // both times.
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(LogWriteTest, RecordsCarryTheTimeInUtcWithZ) {
  using namespace std::chrono;
  // Zones with positive, negative, non-whole-hour and zero offsets; the written time must equal
  // UTC in each of them.
  for (const char* zone : {"Europe/Madrid", "America/Los_Angeles", "Asia/Kathmandu", "UTC"}) {
    SCOPED_TRACE(zone);
    TimeZone tz(zone);
    testing::CapturedOutput output;
    const auto before = floor<seconds>(system_clock::now());
    write(Level::Warn, "brivel_lib", "clock check");
    const auto after = floor<seconds>(system_clock::now());
    const std::string line = output.text();
    std::smatch m;
    // The timestamp must open the line: ISO date and time, optional fractional seconds, then Z and
    // a space.
    ASSERT_TRUE(std::regex_search(
        line, m, std::regex(R"(^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(\.\d+)?Z )")))
        << line;
    // Rebuilding the instant from the captured fields and bounding it by the two samples shows it
    // is UTC, not local time with a Z attached.
    const sys_days date = year_month_day{year{std::stoi(m[1])}, month{unsigned(std::stoi(m[2]))},
                                         std::chrono::day{unsigned(std::stoi(m[3]))}};
    const sys_seconds written =
        date + hours{std::stoi(m[4])} + minutes{std::stoi(m[5])} + seconds{std::stoi(m[6])};
    EXPECT_TRUE(written >= before && written <= after)
        << line << "written " << written.time_since_epoch().count() << ", now "
        << before.time_since_epoch().count();
  }
}

}  // namespace
}  // namespace brivel::log
