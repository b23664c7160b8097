/*
 * Tests Date, its calendar helpers, RFC 3339 timestamps and TimeOfDay. Calendar results are
 * checked against independent oracles where one exists: std::chrono's civil calendar for years up
 * to 32767 and strftime's %G %V for ISO weeks; beyond that, stepping one day at a time must move
 * the calendar fields by exactly one. Random samples use fixed seeds, so a failure repeats on
 * every run, and the long loops stop at the first failure.
 */
#include "base/date.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/logic_printers.hpp"

namespace brivel {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::sys_seconds;
using std::chrono::year_month_day;

// Extreme values for add_days and from_ymd, which must answer none rather than overflow.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// The standard library's calendar serves as an independent oracle for years up to 32767.
year_month_day chrono_ymd(int64_t day_number) { return year_month_day{sys_days{days{day_number}}}; }

// Zero-padded to four digits, as format_date writes years up to 9999; the caller adds the plus
// sign format_date uses above that.
std::string oracle_text(const year_month_day& ymd) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

// Checks one date five ways against chrono: year, month and day, the weekday, the round trip
// through from_ymd, and the text form.
void expect_matches_oracle(Date date) {
  const year_month_day expected = chrono_ymd(date.day_number());
  const CivilDate civil = date.civil();
  EXPECT_EQ(civil.year, static_cast<int>(expected.year())) << date.day_number();
  EXPECT_EQ(civil.month, static_cast<int>(static_cast<unsigned>(expected.month())));
  EXPECT_EQ(civil.day, static_cast<int>(static_cast<unsigned>(expected.day())));
  // chrono's iso_encoding runs from 1 for Monday to 7 for Sunday, so subtracting 1 gives weekday's
  // count from Monday 0.
  EXPECT_EQ(
      weekday(date),
      static_cast<int>(std::chrono::weekday{sys_days{days{date.day_number()}}}.iso_encoding()) - 1);
  EXPECT_EQ(Date::from_ymd(civil.year, civil.month, civil.day), date);
  // Above 9999 a leading plus is expected, so year 10000 gives +10000-01-01.
  EXPECT_EQ(format_date(date), (civil.year > 9999 ? "+" : "") + oracle_text(expected));
}

// Every day is reached through add_days by one, so the stepping itself is tested over the whole
// span too.
TEST(Date, EveryDayFrom1900To2100MatchesTheStandardCalendar) {
  for (Date d = Date::ymd(1900, 1, 1); d <= Date::ymd(2100, 12, 31); d = *add_days(d, 1)) {
    expect_matches_oracle(d);
    // Stops at the first failing day, which would otherwise repeat its failure for thousands of
    // days.
    if (::testing::Test::HasFailure()) return;
  }
}

// The upper bound is the last day chrono's year type holds, so every pick has an oracle answer.
TEST(Date, SampledDaysUpToTheYear32767MatchTheStandardCalendar) {
  std::mt19937_64 rng(20261109);
  std::uniform_int_distribution<int64_t> pick(Date::kMinDayNumber,
                                              Date::ymd(32767, 12, 31).day_number());
  for (int i = 0; i < 20000; ++i) {
    expect_matches_oracle(*Date::from_day_number(pick(rng)));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(Date, ConsecutiveDaysStepTheCalendarFieldsAcrossTheWholeRange) {
  // Beyond the oracle's years, check the successor rule around sampled year ends and the range end.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> pick_year(kMinYear, kMaxYear - 1);
  // Anchors are December firsts: steps 0 to 89 reach the end of February, whose successor is the
  // 29th or March 1, so each walk crosses both a year end and the leap rule.
  std::vector<Date> anchors = {Date::ymd(9999, 12, 1), Date::ymd(99999, 2, 1),
                               Date::ymd(kMaxYear, 12, 1)};
  for (int i = 0; i < 300; ++i) anchors.push_back(*Date::from_ymd(pick_year(rng), 12, 1));
  for (const Date anchor : anchors) {
    for (int step = 0; step < 31 + 59; ++step) {
      const std::optional<Date> d = add_days(anchor, step);
      const std::optional<Date> next = d ? add_days(*d, 1) : std::nullopt;
      // Near kMaxDate the successor leaves the range and add_days gives none; that anchor's walk
      // ends there instead of failing.
      if (!next) break;
      const CivilDate a = d->civil();
      const CivilDate b = next->civil();
      // The only two legal successors: the next day in the same month, or day 1 of the next month,
      // which after December is January of the next year.
      const bool same_month = b.year == a.year && b.month == a.month && b.day == a.day + 1;
      const bool next_month =
          b.day == 1 && ((b.year == a.year && b.month == a.month + 1) ||
                         (b.year == a.year + 1 && a.month == 12 && b.month == 1));
      ASSERT_TRUE(same_month || next_month) << format_date(*d) << " -> " << format_date(*next);
      ASSERT_EQ(Date::from_ymd(b.year, b.month, b.day), next);
      // Weekdays cycle modulo 7, so Sunday 6 steps to Monday 0.
      ASSERT_EQ((weekday(*d) + 1) % 7, weekday(*next));
    }
  }
}

TEST(Date, FromYmdAcceptsOnlyRealDatesInTheSupportedRange) {
  struct Case {
    int64_t year;
    int month;
    int day;
    bool valid;
  };
  // Covers month lengths, the leap rule (2024 and 2000 leap, 1900 and 2100 not), months and days
  // at and past their bounds, year 0 and negative years, and years past kMaxYear up to the int64
  // ends.
  const Case cases[] = {
      {2026, 11, 9, true},      {2024, 2, 29, true},         {2000, 2, 29, true},
      {1900, 2, 28, true},      {1900, 2, 29, false},        {2100, 2, 29, false},
      {2026, 2, 29, false},     {2026, 4, 31, false},        {2026, 4, 30, true},
      {2026, 12, 31, true},     {2026, 13, 1, false},        {2026, 0, 10, false},
      {2026, 1, 0, false},      {2026, 1, 32, false},        {1, 1, 1, true},
      {0, 12, 31, false},       {-1, 1, 1, false},           {9999, 12, 31, true},
      {kMaxYear, 12, 31, true}, {kMaxYear + 1, 1, 1, false}, {kInt64Max, 1, 1, false},
      {kInt64Min, 1, 1, false},
  };
  for (const Case& c : cases) {
    const std::optional<Date> date = Date::from_ymd(c.year, c.month, c.day);
    ASSERT_EQ(date.has_value(), c.valid) << c.year << '-' << c.month << '-' << c.day;
    if (date) {
      // A valid date must come back with exactly the fields it was built from.
      EXPECT_EQ(date->civil(), (CivilDate{c.year, c.month, c.day}));
    }
  }
}

TEST(Date, DefaultDateIsTheUnixEpochAndOrderFollowsTheCalendar) {
  EXPECT_EQ(Date{}, Date::ymd(1970, 1, 1));
  EXPECT_EQ(Date{}.day_number(), 0);
  EXPECT_LT(Date::ymd(2026, 11, 30), Date::ymd(2026, 12, 1));
  EXPECT_LT(Date::ymd(2025, 12, 31), Date::ymd(2026, 1, 1));
  EXPECT_GT(Date::ymd(1969, 12, 31), Date::ymd(1, 1, 1));
  // These hold in constant expressions; day number -1 is the day before the epoch.
  static_assert(Date::ymd(2026, 11, 9) > Date::ymd(2026, 11, 8));
  static_assert(Date::ymd(1969, 12, 31).day_number() == -1);
}

TEST(Date, SupportedRangeStartsOnAMondayAndAnswersNoneBeyondIt) {
  EXPECT_EQ(kMinDate, Date::ymd(1, 1, 1));
  EXPECT_EQ(kMaxDate, Date::ymd(kMaxYear, 12, 31));
  // The range's first day is a Monday, so monday_of at the lower bound needs no earlier day.
  EXPECT_EQ(weekday(kMinDate), 0);
  EXPECT_EQ(monday_of(kMinDate), kMinDate);
  EXPECT_EQ(add_days(kMinDate, -1), std::nullopt);
  EXPECT_EQ(add_days(kMaxDate, 1), std::nullopt);
  EXPECT_EQ(Date::from_day_number(Date::kMinDayNumber - 1), std::nullopt);
  EXPECT_EQ(Date::from_day_number(Date::kMaxDayNumber + 1), std::nullopt);
  EXPECT_EQ(Date::from_day_number(Date::kMinDayNumber), kMinDate);
  EXPECT_EQ(Date::from_day_number(Date::kMaxDayNumber), kMaxDate);
  // The whole range's span round-trips through days_between and add_days in one step.
  EXPECT_EQ(add_days(kMinDate, days_between(kMinDate, kMaxDate)), kMaxDate);
}

TEST(Date, AddDaysNeverOverflowsWhateverTheCount) {
  const Date dates[] = {kMinDate, Date::ymd(2026, 11, 9), kMaxDate};
  // Every count here exceeds the span of the range, so from any start the answer is none; the
  // int64 ends test the arithmetic at its limits.
  const int64_t counts[] = {kInt64Max,        kInt64Min,           kInt64Max - 1,   kInt64Min + 1,
                            int64_t{1} << 31, -(int64_t{1} << 31), int64_t{1} << 62};
  for (const Date d : dates) {
    for (const int64_t n : counts) EXPECT_EQ(add_days(d, n), std::nullopt) << n;
  }
}

TEST(Date, AddDaysAndDaysBetweenAreInverse) {
  struct Case {
    Date from;
    Date to;
    int64_t days;
  };
  // Each case is checked in both directions and with both signs; the cases cover a leap and a
  // common February, a year end, and the centuries 2000 (366 days) and 2100 (365).
  const Case cases[] = {
      {Date::ymd(2026, 11, 9), Date::ymd(2026, 11, 9), 0},
      {Date::ymd(2026, 11, 9), Date::ymd(2026, 11, 8), -1},
      {Date::ymd(2024, 2, 28), Date::ymd(2024, 3, 1), 2},
      {Date::ymd(2026, 2, 28), Date::ymd(2026, 3, 1), 1},
      {Date::ymd(2025, 12, 31), Date::ymd(2026, 1, 1), 1},
      {Date::ymd(1900, 1, 1), Date::ymd(2100, 12, 31), 73413},
      {Date::ymd(2000, 1, 1), Date::ymd(2001, 1, 1), 366},
      {Date::ymd(2100, 1, 1), Date::ymd(2101, 1, 1), 365},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_between(c.from, c.to), c.days) << format_date(c.from);
    EXPECT_EQ(days_between(c.to, c.from), -c.days);
    EXPECT_EQ(add_days(c.from, c.days), c.to);
    EXPECT_EQ(add_days(c.to, -c.days), c.from);
  }
  // Random pairs across the whole range, so differences come close to the full span in both signs.
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<int64_t> pick(Date::kMinDayNumber, Date::kMaxDayNumber);
  for (int i = 0; i < 20000; ++i) {
    const Date a = *Date::from_day_number(pick(rng));
    const Date b = *Date::from_day_number(pick(rng));
    ASSERT_EQ(add_days(a, days_between(a, b)), b);
  }
}

TEST(Date, WeekdayCountsFromMonday) {
  struct Case {
    Date date;
    int weekday;
  };
  // Day 0 is a Thursday, hence 3; the day before a given Monday's week is the Sunday, 6.
  const Case cases[] = {
      {Date::ymd(2026, 11, 4), 2}, {Date::ymd(2026, 11, 8), 6},  {Date::ymd(2026, 11, 9), 0},
      {Date::ymd(1970, 1, 1), 3},  {Date::ymd(1969, 12, 29), 0}, {Date::ymd(2000, 2, 29), 1},
      {Date::ymd(1, 1, 1), 0},     {Date::ymd(1900, 1, 1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(weekday(c.date), c.weekday) << format_date(c.date);
}

TEST(Date, MondayOfIsTheMondayOnOrBefore) {
  EXPECT_EQ(monday_of(Date::ymd(2026, 11, 4)), Date::ymd(2026, 11, 2));
  EXPECT_EQ(monday_of(Date::ymd(2026, 11, 8)), Date::ymd(2026, 11, 2));
  EXPECT_EQ(monday_of(Date::ymd(2026, 11, 9)), Date::ymd(2026, 11, 9));
  // The Monday can fall in the previous year.
  EXPECT_EQ(monday_of(Date::ymd(2026, 1, 1)), Date::ymd(2025, 12, 29));
  EXPECT_EQ(monday_of(Date::ymd(1970, 1, 1)), Date::ymd(1969, 12, 29));
  std::mt19937_64 rng(3);
  std::uniform_int_distribution<int64_t> pick(Date::kMinDayNumber, Date::kMaxDayNumber);
  // A Monday 0 to 6 days back is the only date meeting all three checks, so they pin the answer
  // down.
  for (int i = 0; i < 20000; ++i) {
    const Date d = *Date::from_day_number(pick(rng));
    const Date monday = monday_of(d);
    ASSERT_EQ(weekday(monday), 0);
    ASSERT_GE(days_between(monday, d), 0);
    ASSERT_LT(days_between(monday, d), 7);
  }
}

TEST(Date, IsoWeekOfKnownDates) {
  struct Case {
    Date date;
    IsoWeek week;
  };
  // An ISO week belongs to the year holding its Thursday: early January days can be week 52 or 53
  // of the year before and late December days week 1 of the next; 2020 and 2026 show 53-week
  // years.
  const Case cases[] = {
      {Date::ymd(2024, 12, 30), {2025, 1}},  {Date::ymd(2024, 12, 29), {2024, 52}},
      {Date::ymd(2020, 12, 31), {2020, 53}}, {Date::ymd(2021, 1, 3), {2020, 53}},
      {Date::ymd(2021, 1, 4), {2021, 1}},    {Date::ymd(2026, 1, 1), {2026, 1}},
      {Date::ymd(2027, 1, 1), {2026, 53}},   {Date::ymd(2008, 12, 29), {2009, 1}},
      {Date::ymd(2010, 1, 3), {2009, 53}},   {Date::ymd(2026, 11, 9), {2026, 46}},
      {Date::ymd(1, 1, 1), {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(iso_week(c.date), c.week) << format_date(c.date);
}

TEST(Date, IsoWeekMatchesStrftimeFrom1900To2100) {
  for (Date d = Date::ymd(1900, 1, 1); d <= Date::ymd(2100, 12, 31); d = *add_days(d, 1)) {
    const CivilDate civil = d.civil();
    std::tm fields{};
    // strftime reads the fields as given and derives nothing, so tm_yday and tm_wday are filled in
    // too; tm_wday counts from Sunday 0, hence (weekday + 1) % 7.
    fields.tm_year = static_cast<int>(civil.year) - 1900;
    fields.tm_mon = civil.month - 1;
    fields.tm_mday = civil.day;
    fields.tm_yday = static_cast<int>(days_between(*Date::from_ymd(civil.year, 1, 1), d));
    fields.tm_wday = (weekday(d) + 1) % 7;
    char text[16];
    ASSERT_GT(std::strftime(text, sizeof text, "%G %V", &fields), 0u);
    const IsoWeek week = iso_week(d);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%lld %02d", static_cast<long long>(week.year),
                  week.week);
    ASSERT_STREQ(text, expected) << format_date(d);
  }
}

TEST(Date, ParseDateAcceptsExactlyTheCanonicalForm) {
  struct Case {
    std::string_view text;
    std::optional<Date> expected;
  };
  // Only a four-digit year, two-digit month and day, dash separated, with nothing around them:
  // padding, other separators, signs, a time, an expanded year and impossible dates are refused;
  // the embedded NUL case checks that the view's length is honoured.
  const Case cases[] = {
      {"2026-11-09", Date::ymd(2026, 11, 9)},
      {"2024-02-29", Date::ymd(2024, 2, 29)},
      {"0001-01-01", kMinDate},
      {"9999-12-31", Date::ymd(9999, 12, 31)},
      {"1900-01-01", Date::ymd(1900, 1, 1)},
      {"", std::nullopt},
      {"2026-11-9", std::nullopt},
      {"2026-1-09", std::nullopt},
      {"26-11-09", std::nullopt},
      {"20261109", std::nullopt},
      {"2026/11/09", std::nullopt},
      {"2026-11-09 ", std::nullopt},
      {" 2026-11-09", std::nullopt},
      {"2026-11-09T00:00:00Z", std::nullopt},
      {"2026-11-090", std::nullopt},
      {"+2026-11-09", std::nullopt},
      {"-2026-11-09", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},
      {"2026-11-00", std::nullopt},
      {"2026-11-31", std::nullopt},
      {"2026-02-29", std::nullopt},
      {"2100-02-29", std::nullopt},
      {"0000-01-01", std::nullopt},
      {"2026-11-0a", std::nullopt},
      {"2026-+1-09", std::nullopt},
      {"2026-11--9", std::nullopt},
      {"2026_11_09", std::nullopt},
      {std::string_view("2026-11-09\0", 11), std::nullopt},
      {"+102032-11-08", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_date(c.text), c.expected) << '"' << c.text << '"';
}

// Round trip over every day of two centuries, then the zero padding of years below 1000.
TEST(Date, FormatDateRoundTripsThroughParseDate) {
  for (Date d = Date::ymd(1900, 1, 1); d <= Date::ymd(2100, 12, 31); d = *add_days(d, 1)) {
    ASSERT_EQ(parse_date(format_date(d)), d);
  }
  EXPECT_EQ(format_date(kMinDate), "0001-01-01");
  EXPECT_EQ(format_date(Date::ymd(999, 3, 7)), "0999-03-07");
  EXPECT_EQ(format_date(Date::ymd(9999, 12, 31)), "9999-12-31");
}

// Above 9999 the year takes a plus and as many digits as it needs; kMaxDate shows the range ends
// in year 999999.
TEST(Date, YearsPastFourDigitsFormatInTheExpandedForm) {
  EXPECT_EQ(format_date(Date::ymd(10000, 1, 1)), "+10000-01-01");
  EXPECT_EQ(format_date(Date::ymd(102032, 11, 8)), "+102032-11-08");
  EXPECT_EQ(format_date(kMaxDate), "+999999-12-31");
}

// Counts days × 86400 plus the time of day, with no leap seconds, as the system clock does.
sys_seconds utc(Date date, int hour, int minute, int second) {
  return sys_seconds{std::chrono::seconds{date.day_number() * 86400 + int64_t{hour} * 3600 +
                                          int64_t{minute} * 60 + second}};
}

TEST(Timestamp, FormatGivesWholeSecondsInUtcWithZ) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  struct Case {
    std::chrono::system_clock::time_point time;
    std::string_view text;
  };
  // A fraction is dropped toward the earlier second, even before the epoch: one nanosecond before
  // it formats as 23:59:59 of the day before.
  const Case cases[] = {
      {utc(Date::ymd(2026, 11, 9), 8, 15, 0), "2026-11-09T08:15:00Z"},
      {utc(Date::ymd(2026, 11, 9), 7, 30, 5) + milliseconds{999}, "2026-11-09T07:30:05Z"},
      {utc(Date::ymd(1970, 1, 1), 0, 0, 0), "1970-01-01T00:00:00Z"},
      {utc(Date::ymd(1970, 1, 1), 0, 0, 0) - nanoseconds{1}, "1969-12-31T23:59:59Z"},
      {utc(Date::ymd(2024, 2, 29), 23, 59, 59), "2024-02-29T23:59:59Z"},
      {utc(Date::ymd(1900, 3, 1), 12, 0, 0) + milliseconds{500}, "1900-03-01T12:00:00Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_rfc3339_utc(c.time), c.text);
}

TEST(Timestamp, ParseAcceptsTheFormsABackupMayCarry) {
  const sys_seconds base = utc(Date::ymd(2026, 11, 9), 8, 15, 0);
  using std::chrono::hours;
  using std::chrono::minutes;
  struct Case {
    std::string_view text;
    sys_seconds utc;
    int32_t nanoseconds;
  };
  // Accepted: lowercase t and z, a space for T, fractions of any length truncated to nine digits,
  // offsets up to ±23:59 subtracted to give UTC (09:15+01:00 is 08:15Z), and a second of 60, which
  // rolls into the next minute.
  const Case cases[] = {
      {"2026-11-09T08:15:00Z", base, 0},
      {"2026-11-09t08:15:00z", base, 0},
      {"2026-11-09 08:15:00Z", base, 0},
      {"2026-11-09T08:15:00.5Z", base, 500000000},
      {"2026-11-09T08:15:00.123456789Z", base, 123456789},
      {"2026-11-09T08:15:00.1234567891234Z", base, 123456789},
      {"2026-11-09T08:15:00.000Z", base, 0},
      {"2026-11-09T09:15:00+01:00", base, 0},
      {"2026-11-09T02:45:00-05:30", base, 0},
      {"2026-11-09T08:15:00+00:00", base, 0},
      {"2026-11-09T08:15:00-00:00", base, 0},
      {"2026-11-10T07:15:00+23:00", base, 0},
      {"2026-11-09T00:30:00+01:00", base - hours{8} - minutes{45}, 0},
      {"2026-12-31T23:59:59-01:00", utc(Date::ymd(2027, 1, 1), 0, 59, 59), 0},
      {"2024-02-29T12:00:00.25+00:00", utc(Date::ymd(2024, 2, 29), 12, 0, 0), 250000000},
      {"2016-12-31T23:59:60Z", utc(Date::ymd(2017, 1, 1), 0, 0, 0), 0},
      {"0001-01-01T00:00:00Z", utc(kMinDate, 0, 0, 0), 0},
      {"9999-12-31T23:59:59Z", utc(Date::ymd(9999, 12, 31), 23, 59, 59), 0},
  };
  // ASSERT, so a missing result stops the test before it is dereferenced.
  for (const Case& c : cases) {
    const std::optional<Rfc3339Instant> instant = parse_rfc3339(c.text);
    ASSERT_TRUE(instant.has_value()) << c.text;
    EXPECT_EQ(instant->utc, c.utc) << c.text;
    EXPECT_EQ(instant->nanoseconds, c.nanoseconds) << c.text;
  }
}

TEST(Timestamp, ParseRejectsEverythingElse) {
  // Rejected: missing parts, single-digit fields, other separators, a dot without digits or a
  // comma fraction, compact or short offsets, an offset of 24 hours or 60 minutes, named zones,
  // hour 24, second 61, impossible dates, stray spaces and signed years.
  const std::string_view cases[] = {
      "",
      "2026-11-09",
      "2026-11-09T08:15:00",
      "2026-11-09T08:15Z",
      "2026-11-09T8:15:00Z",
      "2026-11-09X08:15:00Z",
      "2026-11-09_08:15:00Z",
      "2026-11-09T08:15:00 Z",
      "2026-11-09T08:15:00ZZ",
      "2026-11-09T08:15:00Z ",
      " 2026-11-09T08:15:00Z",
      "2026-11-09T08:15:00.Z",
      "2026-11-09T08:15:00,5Z",
      "2026-11-09T08:15:00+0100",
      "2026-11-09T08:15:00+01",
      "2026-11-09T08:15:00+01:0",
      "2026-11-09T08:15:00+1:00",
      "2026-11-09T08:15:00+24:00",
      "2026-11-09T08:15:00+01:60",
      "2026-11-09T08:15:00UTC",
      "2026-11-09T24:00:00Z",
      "2026-11-09T08:60:00Z",
      "2026-11-09T08:15:61Z",
      "2026-02-29T08:15:00Z",
      "2026-13-09T08:15:00Z",
      "2026-11-31T08:15:00Z",
      "26-11-09T08:15:00Z",
      "2026-11-09T08:15:00.5",
      "2026-11-09T08-15-00Z",
      "+2026-11-09T08:15:00Z",
  };
  for (const std::string_view text : cases) {
    EXPECT_EQ(parse_rfc3339(text), std::nullopt) << '"' << text << '"';
  }
}

// Whole seconds from 1900 to the end of 2200 must come back exactly, with zero nanoseconds, since
// format writes no fraction.
TEST(Timestamp, ParseReadsBackWhatFormatWrites) {
  std::mt19937_64 rng(11);
  const int64_t lo = utc(Date::ymd(1900, 1, 1), 0, 0, 0).time_since_epoch().count();
  const int64_t hi = utc(Date::ymd(2200, 12, 31), 23, 59, 59).time_since_epoch().count();
  std::uniform_int_distribution<int64_t> pick(lo, hi);
  for (int i = 0; i < 20000; ++i) {
    const sys_seconds time{std::chrono::seconds{pick(rng)}};
    const std::string text = format_rfc3339_utc(time);
    ASSERT_EQ(parse_rfc3339(text), (Rfc3339Instant{time, 0})) << text;
  }
}

// The hour outranks the minute and the minute outranks the second.
TEST(TimeOfDay, OrdersByHourThenMinuteThenSecond) {
  EXPECT_LT((TimeOfDay{8, 59, 59}), (TimeOfDay{9, 0, 0}));
  EXPECT_LT((TimeOfDay{9, 0, 0}), (TimeOfDay{9, 0, 1}));
  EXPECT_EQ((TimeOfDay{23, 59, 59}), (TimeOfDay{23, 59, 59}));
}

}  // namespace
}  // namespace brivel
