/*
 * Tests PeriodCalendar, which splits a lifetime from the start to its last day into numbered
 * periods: single days, Monday-to-Sunday weeks, or blocks of the custom interval. period_bounds
 * gives the full raw periods. effective_period clips the first one to the start and the last one
 * to the last day, which is the earlier of the end date and the day a positive total reaches.
 * index_of answers past the last day, and with no last day set. period_index_for, current_period
 * and periods_begun_by answer only inside a lifetime. Fixed examples and edge cases come first,
 * then seeded random definitions checked against an independent reference and a day-by-day walk.
 */
#include "logic/period.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/logic_printers.hpp"

namespace brivel {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
// The largest total the generated valid definitions use.
constexpr int64_t kMaxTotalPeriods = 100000;
// Valid starts and ends are drawn between these two dates.
constexpr Date kFirstValidDate = Date::ymd(1900, 1, 1);
constexpr Date kLastValidDate = Date::ymd(2100, 12, 31);

// value() throws for a date outside the supported range, so a test that steps too far fails
// instead of going on.
Date plus(Date date, int64_t days) { return add_days(date, days).value(); }

// ---------------------------------------------------------------------------------------------
// Words

TEST(PeriodWords, EveryEnumerationRoundTripsThroughItsWord) {
  const std::pair<Periodicity, std::string_view> periodicities[] = {
      {Periodicity::Daily, "daily"},
      {Periodicity::Weekly, "weekly"},
      {Periodicity::Custom, "custom"}};
  // Each enum value must give its word, and that word must parse back to the same value.
  for (const auto& [value, word] : periodicities) {
    EXPECT_EQ(to_string(value), word);
    EXPECT_EQ(parse_periodicity(word), value);
  }
  const std::pair<MissedPolicy, std::string_view> policies[] = {
      {MissedPolicy::MarkMissed, "mark_missed"}, {MissedPolicy::KeepPending, "keep_pending"}};
  for (const auto& [value, word] : policies) {
    EXPECT_EQ(to_string(value), word);
    EXPECT_EQ(parse_missed_policy(word), value);
  }
  const std::pair<PeriodStatus, std::string_view> statuses[] = {{PeriodStatus::Done, "done"},
                                                                {PeriodStatus::Missed, "missed"},
                                                                {PeriodStatus::Pending, "pending"}};
  for (const auto& [value, word] : statuses) {
    EXPECT_EQ(to_string(value), word);
    EXPECT_EQ(parse_period_status(word), value);
  }
}

TEST(PeriodWords, UnknownWordsAreNone) {
  // Parsing is exact: other letter cases, surrounding spaces and words from another enum are all
  // refused.
  for (const std::string_view word : {"", "Daily", "DAILY", " daily", "daily ", "monthly", "day"}) {
    EXPECT_EQ(parse_periodicity(word), std::nullopt) << word;
  }
  for (const std::string_view word : {"", "markMissed", "mark-missed", "Keep_pending", "pending"}) {
    EXPECT_EQ(parse_missed_policy(word), std::nullopt) << word;
  }
  for (const std::string_view word : {"", "Done", "skip", "missed "}) {
    EXPECT_EQ(parse_period_status(word), std::nullopt) << word;
  }
}

// ---------------------------------------------------------------------------------------------
// Worked examples

struct WorkedExample {
  std::string_view name;
  PeriodCalendar calendar;
  Date last_day;
  std::vector<Period> periods;
};

TEST(PeriodCalendar, WorkedExamplesListTheirPeriods) {
  const Date nov1 = Date::ymd(2026, 11, 1);
  const Date nov4 = Date::ymd(2026, 11, 4);
  // A weekly total counts the clipped first week as a whole one, so 3 periods from Wednesday 11-04
  // end on Monday 11-02 plus 21 days minus one, which is 11-22. Every 3 days from 11-01, the
  // blocks run 01..03, 04..06 and 07..09, and the end 11-08 cuts the last.
  const WorkedExample examples[] = {
      {"weekly from a Wednesday, 3 periods",
       PeriodCalendar(Periodicity::Weekly, 1, nov4, std::nullopt, 3),
       Date::ymd(2026, 11, 22),
       {{0, nov4, Date::ymd(2026, 11, 8)},
        {1, Date::ymd(2026, 11, 9), Date::ymd(2026, 11, 15)},
        {2, Date::ymd(2026, 11, 16), Date::ymd(2026, 11, 22)}}},
      {"weekly from a Wednesday to a Tuesday",
       PeriodCalendar(Periodicity::Weekly, 1, nov4, Date::ymd(2026, 11, 17), std::nullopt),
       Date::ymd(2026, 11, 17),
       {{0, nov4, Date::ymd(2026, 11, 8)},
        {1, Date::ymd(2026, 11, 9), Date::ymd(2026, 11, 15)},
        {2, Date::ymd(2026, 11, 16), Date::ymd(2026, 11, 17)}}},
      {"every 3 days to an end inside a period",
       PeriodCalendar(Periodicity::Custom, 3, nov1, Date::ymd(2026, 11, 8), std::nullopt),
       Date::ymd(2026, 11, 8),
       {{0, nov1, Date::ymd(2026, 11, 3)},
        {1, Date::ymd(2026, 11, 4), Date::ymd(2026, 11, 6)},
        {2, Date::ymd(2026, 11, 7), Date::ymd(2026, 11, 8)}}},
      {"every 3 days, 2 periods",
       PeriodCalendar(Periodicity::Custom, 3, nov1, std::nullopt, 2),
       Date::ymd(2026, 11, 6),
       {{0, nov1, Date::ymd(2026, 11, 3)}, {1, Date::ymd(2026, 11, 4), Date::ymd(2026, 11, 6)}}},
      {"daily for 8 days",
       PeriodCalendar(Periodicity::Daily, 1, nov1, Date::ymd(2026, 11, 8), std::nullopt),
       Date::ymd(2026, 11, 8),
       {{0, nov1, nov1},
        {1, Date::ymd(2026, 11, 2), Date::ymd(2026, 11, 2)},
        {2, Date::ymd(2026, 11, 3), Date::ymd(2026, 11, 3)},
        {3, nov4, nov4},
        {4, Date::ymd(2026, 11, 5), Date::ymd(2026, 11, 5)},
        {5, Date::ymd(2026, 11, 6), Date::ymd(2026, 11, 6)},
        {6, Date::ymd(2026, 11, 7), Date::ymd(2026, 11, 7)},
        {7, Date::ymd(2026, 11, 8), Date::ymd(2026, 11, 8)}}},
  };
  for (const WorkedExample& example : examples) {
    SCOPED_TRACE(example.name);
    const PeriodCalendar& calendar = example.calendar;
    const auto count = static_cast<int64_t>(example.periods.size());
    EXPECT_EQ(calendar.last_day(), example.last_day);
    EXPECT_EQ(calendar.period_count(), count);
    for (const Period& period : example.periods) {
      EXPECT_EQ(calendar.effective_period(period.index), period);
      // Every day of each period must map back to that period through both lookups.
      for (Date d = period.first; d <= period.last; d = plus(d, 1)) {
        EXPECT_EQ(calendar.period_index_for(d), period.index) << format_date(d);
        EXPECT_EQ(calendar.current_period(d), period) << format_date(d);
      }
    }
    EXPECT_EQ(calendar.effective_period(count), std::nullopt);
  }
  const PeriodCalendar daily(Periodicity::Daily, 1, nov1, Date::ymd(2026, 11, 8), std::nullopt);
  // index_of counts from the start: 11-05 is four days after 11-01.
  EXPECT_EQ(daily.index_of(Date::ymd(2026, 11, 5)), 4);
}

// ---------------------------------------------------------------------------------------------
// Edge cases

TEST(PeriodCalendar, WeeklyChallengeStartingOnSundayHasASingleDayFirstPeriod) {
  const Date sunday = Date::ymd(2026, 11, 8);
  const PeriodCalendar calendar(Periodicity::Weekly, 1, sunday, std::nullopt, 3);
  // The effective period is the single Sunday, while the raw bounds keep the whole week from
  // Monday 11-02. The total of 3 still counts that day as a week, so the last day is 11-22.
  EXPECT_EQ(calendar.effective_period(0), (Period{0, sunday, sunday}));
  EXPECT_EQ(calendar.effective_period(1),
            (Period{1, Date::ymd(2026, 11, 9), Date::ymd(2026, 11, 15)}));
  EXPECT_EQ(calendar.period_bounds(0), (Period{0, Date::ymd(2026, 11, 2), sunday}));
  EXPECT_EQ(calendar.last_day(), Date::ymd(2026, 11, 22));
}

TEST(PeriodCalendar, WeeklyChallengeStartingOnMondayHasFullWeeksUntilTheEndDate) {
  const Date monday = Date::ymd(2026, 11, 2);
  const PeriodCalendar calendar(Periodicity::Weekly, 1, monday, Date::ymd(2026, 11, 25),
                                std::nullopt);
  // Weeks begin 11-02, 11-09, 11-16 and 11-23, and the end date cuts the fourth at Wednesday
  // 11-25.
  ASSERT_EQ(calendar.period_count(), 4);
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(calendar.effective_period(i), calendar.period_bounds(i)) << i;
    EXPECT_EQ(days_between(calendar.effective_period(i)->first, calendar.effective_period(i)->last),
              6);
  }
  EXPECT_EQ(calendar.effective_period(3),
            (Period{3, Date::ymd(2026, 11, 23), Date::ymd(2026, 11, 25)}));
}

TEST(PeriodCalendar, WeeklyIndexChangesOnMondayWhateverTheStartWeekday) {
  const PeriodCalendar calendar(Periodicity::Weekly, 1, Date::ymd(2026, 11, 4), std::nullopt, 3);
  // Week 0 is the clipped 11-04..08. index_of is not held to the total of 3, so weeks keep
  // counting: 12-21 begins week 7 and 12-28 week 8.
  EXPECT_EQ(calendar.index_of(Date::ymd(2026, 11, 8)), 0);
  EXPECT_EQ(calendar.index_of(Date::ymd(2026, 11, 9)), 1);
  EXPECT_EQ(calendar.index_of(Date::ymd(2026, 11, 3)), std::nullopt);
  // Across a year end: 2026-12-28 is a Monday.
  EXPECT_EQ(calendar.index_of(Date::ymd(2026, 12, 27)), 7);
  EXPECT_EQ(calendar.index_of(Date::ymd(2026, 12, 28)), 8);
  EXPECT_EQ(calendar.index_of(Date::ymd(2027, 1, 3)), 8);
  EXPECT_EQ(calendar.index_of(Date::ymd(2027, 1, 4)), 9);
}

std::vector<PeriodCalendar> one_calendar_of_each_kind(Date start) {
  // The daily calendar ends through its total of 10, the other two through an end date 30 days
  // after the start.
  return {PeriodCalendar(Periodicity::Daily, 1, start, std::nullopt, 10),
          PeriodCalendar(Periodicity::Weekly, 1, start, plus(start, 30), std::nullopt),
          PeriodCalendar(Periodicity::Custom, 4, start, plus(start, 30), std::nullopt)};
}

TEST(PeriodCalendar, DateBeforeTheStartHasNoPeriod) {
  const Date start = Date::ymd(2026, 11, 4);
  for (const PeriodCalendar& calendar : one_calendar_of_each_kind(start)) {
    SCOPED_TRACE(to_string(calendar.periodicity()));
    for (const Date before : {plus(start, -1), plus(start, -2), kMinDate}) {
      EXPECT_EQ(calendar.index_of(before), std::nullopt);
      EXPECT_EQ(calendar.period_index_for(before), std::nullopt);
      EXPECT_EQ(calendar.periods_begun_by(before), std::nullopt);
      EXPECT_EQ(calendar.current_period(before), std::nullopt);
    }
  }
}

TEST(PeriodCalendar, DateAfterTheLastDayHasAnIndexButNoCurrentPeriod) {
  const Date start = Date::ymd(2026, 11, 4);
  for (const PeriodCalendar& calendar : one_calendar_of_each_kind(start)) {
    SCOPED_TRACE(to_string(calendar.periodicity()));
    const Date last = calendar.last_day().value();
    const int64_t count = calendar.period_count().value();
    // After the last day index_of can still return count-1, because the day may lie in the raw
    // bounds of a last period the end date cut. For example, the weekly calendar ends on Friday
    // 12-04, and 12-05 is still in that week. 400 days later is well past it.
    for (const Date after : {plus(last, 1), plus(last, 6), plus(last, 400), kMaxDate}) {
      EXPECT_EQ(calendar.period_index_for(after), std::nullopt);
      EXPECT_EQ(calendar.current_period(after), std::nullopt);
      // periods_begun_by stops growing at the count.
      EXPECT_EQ(calendar.periods_begun_by(after), count);
      const std::optional<int64_t> index = calendar.index_of(after);
      ASSERT_TRUE(index.has_value());
      EXPECT_GE(*index, count - 1);
    }
    EXPECT_GE(calendar.index_of(plus(last, 400)), count);
  }
}

TEST(PeriodCalendar, EffectivePeriodsBeforeTheFirstAndPastTheLastAreNone) {
  for (const PeriodCalendar& calendar : one_calendar_of_each_kind(Date::ymd(2026, 11, 4))) {
    const int64_t count = calendar.period_count().value();
    EXPECT_EQ(calendar.effective_period(-1), std::nullopt);
    EXPECT_EQ(calendar.effective_period(count), std::nullopt);
    EXPECT_EQ(calendar.effective_period(kInt64Max), std::nullopt);
    EXPECT_EQ(calendar.effective_period(std::numeric_limits<int64_t>::min()), std::nullopt);
    EXPECT_TRUE(calendar.effective_period(count - 1).has_value());
    EXPECT_EQ(calendar.period_bounds(-1), std::nullopt);
  }
}

TEST(PeriodCalendar, WithBothEndAndTotalTheEarlierLastDayWins) {
  const Date start = Date::ymd(2026, 11, 1);
  // Ten daily periods end on 11-10.
  const PeriodCalendar end_first(Periodicity::Daily, 1, start, Date::ymd(2026, 11, 5), 10);
  EXPECT_EQ(end_first.last_day(), Date::ymd(2026, 11, 5));
  // The count follows the chosen last day: 11-01..05 is 5 periods.
  EXPECT_EQ(end_first.period_count(), 5);
  const PeriodCalendar total_first(Periodicity::Daily, 1, start, Date::ymd(2026, 11, 20), 10);
  EXPECT_EQ(total_first.last_day(), Date::ymd(2026, 11, 10));
  EXPECT_EQ(total_first.period_count(), 10);
  // Weekly: two periods from Wednesday 11-04 end on Sunday 11-15.
  const PeriodCalendar weekly(Periodicity::Weekly, 1, Date::ymd(2026, 11, 4),
                              Date::ymd(2026, 11, 20), 2);
  EXPECT_EQ(weekly.last_day(), Date::ymd(2026, 11, 15));
}

TEST(PeriodCalendar, WithNeitherEndNorTotalOnlyRawQuestionsHaveAnswers) {
  const Date start = Date::ymd(2026, 11, 4);
  for (const Periodicity periodicity :
       {Periodicity::Daily, Periodicity::Weekly, Periodicity::Custom}) {
    SCOPED_TRACE(to_string(periodicity));
    for (const std::optional<int64_t> total :
         {std::optional<int64_t>{}, std::optional<int64_t>{0}, std::optional<int64_t>{-3}}) {
      // The interval of 3 affects only Custom, and totals of 0 and -3 act as no total at all.
      const PeriodCalendar calendar(periodicity, 3, start, std::nullopt, total);
      EXPECT_EQ(calendar.last_day(), std::nullopt);
      EXPECT_EQ(calendar.period_count(), std::nullopt);
      EXPECT_EQ(calendar.period_index_for(start), std::nullopt);
      EXPECT_EQ(calendar.effective_period(0), std::nullopt);
      EXPECT_EQ(calendar.periods_begun_by(start), std::nullopt);
      EXPECT_EQ(calendar.current_period(start), std::nullopt);
      // index_of and period_bounds need only the start, periodicity and interval, so they answer
      // even with no last day.
      EXPECT_EQ(calendar.index_of(plus(start, 10)).has_value(), true);
      EXPECT_EQ(calendar.period_bounds(5).has_value(), true);
    }
  }
}

TEST(PeriodCalendar, ATotalThatIsNotPositiveLeavesTheEndDateInCharge) {
  const Date start = Date::ymd(2026, 11, 1);
  for (const int64_t total : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    const PeriodCalendar calendar(Periodicity::Daily, 1, start, Date::ymd(2026, 11, 3), total);
    // Even the minimum int64 total is ignored instead of producing a last day.
    EXPECT_EQ(calendar.last_day(), Date::ymd(2026, 11, 3)) << total;
    EXPECT_EQ(calendar.period_count(), 3) << total;
  }
}

TEST(PeriodCalendar, CustomEndInsideAPeriodShortensTheLastPeriod) {
  const Date start = Date::ymd(2026, 1, 30);
  // Every 10 days to the middle of the fourth period, across the end of February.
  const PeriodCalendar calendar(Periodicity::Custom, 10, start, Date::ymd(2026, 3, 5),
                                std::nullopt);
  // Every 10 days from 01-30 the periods run 01-30..02-08, 02-09..18, 02-19..28 (February 2026 has
  // 28 days) and 03-01..10. The end 03-05 cuts only the effective fourth period.
  ASSERT_EQ(calendar.period_count(), 4);
  EXPECT_EQ(calendar.effective_period(2),
            (Period{2, Date::ymd(2026, 2, 19), Date::ymd(2026, 2, 28)}));
  EXPECT_EQ(calendar.effective_period(3),
            (Period{3, Date::ymd(2026, 3, 1), Date::ymd(2026, 3, 5)}));
  EXPECT_EQ(calendar.period_bounds(3), (Period{3, Date::ymd(2026, 3, 1), Date::ymd(2026, 3, 10)}));
}

TEST(PeriodCalendar, DailyLastDayIsStartPlusTotalMinusOne) {
  const Date start = Date::ymd(2024, 2, 28);
  for (const int64_t total :
       {int64_t{1}, int64_t{2}, int64_t{366}, int64_t{73413}, kMaxTotalPeriods}) {
    const PeriodCalendar calendar(Periodicity::Daily, 1, start, std::nullopt, total);
    // From 2024-02-28, two periods reach the leap day, and 100000 checks the largest valid total.
    EXPECT_EQ(calendar.last_day(), add_days(start, total - 1)) << total;
    EXPECT_EQ(calendar.period_count(), total);
  }
  const PeriodCalendar two(Periodicity::Daily, 1, start, std::nullopt, 2);
  EXPECT_EQ(two.last_day(), Date::ymd(2024, 2, 29));
}

TEST(PeriodCalendar, IntervalIsUsedOnlyByCustomChallengesAboveOne) {
  struct Case {
    Periodicity periodicity;
    std::optional<int64_t> interval_days;
    int64_t interval;
  };
  const Case cases[] = {
      {Periodicity::Custom, 3, 3},
      {Periodicity::Custom, 2, 2},
      {Periodicity::Custom, 1, 1},
      {Periodicity::Custom, 0, 1},
      {Periodicity::Custom, -7, 1},
      {Periodicity::Custom, std::nullopt, 1},
      {Periodicity::Daily, 5, 1},
      {Periodicity::Weekly, 5, 1},
      {Periodicity::Daily, std::nullopt, 1},
  };
  const Date start = Date::ymd(2026, 11, 4);
  for (const Case& c : cases) {
    const PeriodCalendar calendar(c.periodicity, c.interval_days, start, std::nullopt, 4);
    // interval() falls back to 1 for a Custom interval that is absent, 1 or lower. Daily and
    // Weekly report 1 whatever is stored.
    EXPECT_EQ(calendar.interval(), c.interval) << to_string(c.periodicity);
  }
  // A stored custom challenge with interval 1 has one-day periods.
  const PeriodCalendar one_day(Periodicity::Custom, 1, start, std::nullopt, 4);
  EXPECT_EQ(one_day.effective_period(2), (Period{2, plus(start, 2), plus(start, 2)}));
  EXPECT_EQ(one_day.last_day(), plus(start, 3));
  // A daily challenge ignores a stored interval.
  const PeriodCalendar daily(Periodicity::Daily, 5, start, std::nullopt, 4);
  EXPECT_EQ(daily.last_day(), plus(start, 3));
}

TEST(PeriodCalendar, EndBeforeStartHasNoPeriods) {
  const Date start = Date::ymd(2026, 11, 10);
  const PeriodCalendar calendar(Periodicity::Daily, 1, start, Date::ymd(2026, 11, 9), std::nullopt);
  // last_day still reports the end date although it lies before the start. Only period_count,
  // which is none here, tells that there is no lifetime.
  EXPECT_EQ(calendar.last_day(), Date::ymd(2026, 11, 9));
  EXPECT_EQ(calendar.period_count(), std::nullopt);
  EXPECT_EQ(calendar.effective_period(0), std::nullopt);
  EXPECT_EQ(calendar.period_index_for(start), std::nullopt);
  EXPECT_EQ(calendar.periods_begun_by(plus(start, 5)), std::nullopt);
  EXPECT_EQ(calendar.current_period(start), std::nullopt);
}

TEST(PeriodCalendar, ProductsThatWouldOverflowAreNoneNotWrapped) {
  const Date start = Date::ymd(2026, 11, 4);
  // Each of these products wraps to a small number in 64-bit arithmetic.
  const PeriodCalendar huge_interval(Periodicity::Custom, int64_t{1} << 62, start, std::nullopt, 1);
  // 4 times 2^62 does not fit in int64.
  EXPECT_EQ(huge_interval.period_bounds(4), std::nullopt);
  EXPECT_EQ(huge_interval.period_bounds(0), std::nullopt);  // its last day is out of range
  const PeriodCalendar wide(Periodicity::Custom, int64_t{1} << 31, start, std::nullopt, 1);
  // 2^31 times 2^33 is 2^64, which wraps to 0.
  EXPECT_EQ(wide.period_bounds(int64_t{1} << 33), std::nullopt);
  const PeriodCalendar weekly(Periodicity::Weekly, 1, start, std::nullopt, 1);
  EXPECT_EQ(weekly.period_bounds(int64_t{3} << 61), std::nullopt);
  EXPECT_EQ(weekly.period_bounds(kInt64Max), std::nullopt);
  const PeriodCalendar daily(Periodicity::Daily, 1, start, std::nullopt, 1);
  EXPECT_EQ(daily.period_bounds(kInt64Max), std::nullopt);
  // 7 times this index wraps to exactly 1, which would look like a date one day after the anchor.
  constexpr int64_t kWrapsToOne = 0x6db6db6db6db6db7;
  EXPECT_EQ(weekly.period_bounds(kWrapsToOne), std::nullopt);
  const PeriodCalendar seven(Periodicity::Custom, 7, start, std::nullopt, 1);
  EXPECT_EQ(seven.period_bounds(kWrapsToOne), std::nullopt);
  // A total whose final period has no raw bounds leaves no last day without an end date...
  EXPECT_EQ(PeriodCalendar(Periodicity::Daily, 1, start, std::nullopt, kInt64Max).last_day(),
            std::nullopt);
  // ...and the end date alone decides with one.
  const PeriodCalendar capped(Periodicity::Weekly, 1, start, Date::ymd(2027, 1, 1), kInt64Max);
  EXPECT_EQ(capped.last_day(), Date::ymd(2027, 1, 1));
}

TEST(PeriodCalendar, RawOffsetsAreLimitedTo2To31MinusOneDays) {
  // From the first supported day a daily offset of 2^31 days is past the supported range anyway,
  // so the limit shows against indexes that stay inside it for the other periodicities.
  const PeriodCalendar daily(Periodicity::Daily, 1, kMinDate, std::nullopt, 1);
  // From kMinDate, the index equal to the span of day numbers lands exactly on kMaxDate.
  EXPECT_EQ(daily.period_bounds(Date::kMaxDayNumber - Date::kMinDayNumber),
            (Period{Date::kMaxDayNumber - Date::kMinDayNumber, kMaxDate, kMaxDate}));
  EXPECT_EQ(daily.period_bounds(PeriodCalendar::kMaxRawOffsetDays), std::nullopt);
  const PeriodCalendar weekly(Periodicity::Weekly, 1, kMinDate, std::nullopt, 1);
  // Seven times this index exceeds kMaxRawOffsetDays, so the weekly bounds are none.
  EXPECT_EQ(weekly.period_bounds(PeriodCalendar::kMaxRawOffsetDays / 7 + 1), std::nullopt);
}

TEST(PeriodCalendar, LongestValidChallengesReachPastTheFourDigitYears) {
  // 100000 periods of 365 days starting on the last valid start day.
  const PeriodCalendar calendar(Periodicity::Custom, 365, kLastValidDate, std::nullopt,
                                kMaxTotalPeriods);
  ASSERT_TRUE(calendar.last_day().has_value());
  // 365 times 100000 days from 2100-12-31, so Date must hold years past 9999.
  EXPECT_EQ(calendar.last_day(), add_days(kLastValidDate, 365 * kMaxTotalPeriods - 1));
  EXPECT_GT(calendar.last_day()->year(), 9999);
  EXPECT_EQ(calendar.period_count(), kMaxTotalPeriods);
  // Period 0 runs 365 days, from 2100-12-31 to 2101-12-30, so 2101-01-01 lies in it.
  EXPECT_EQ(calendar.current_period(Date::ymd(2101, 1, 1)),
            (Period{0, kLastValidDate, Date::ymd(2101, 12, 30)}));
  const PeriodCalendar weekly(Periodicity::Weekly, 1, kLastValidDate, std::nullopt,
                              kMaxTotalPeriods);
  EXPECT_EQ(weekly.period_count(), kMaxTotalPeriods);
}

TEST(PeriodCalendar, BoundsPastTheSupportedRangeAreNone) {
  const Date late = Date::ymd(kMaxYear, 12, 20);
  const PeriodCalendar custom(Periodicity::Custom, 30, late, std::nullopt, 1);
  // A 30-day block from December 20 of kMaxYear would end in the following year, past the
  // supported range, so both the bounds and the last day are none.
  EXPECT_EQ(custom.period_bounds(0), std::nullopt);
  EXPECT_EQ(custom.last_day(), std::nullopt);
  const PeriodCalendar daily(Periodicity::Daily, 1, kMaxDate, std::nullopt, 2);
  EXPECT_EQ(daily.period_bounds(0), (Period{0, kMaxDate, kMaxDate}));
  // Period 1 would begin the day after kMaxDate.
  EXPECT_EQ(daily.period_bounds(1), std::nullopt);
  EXPECT_EQ(daily.last_day(), std::nullopt);
  const PeriodCalendar daily_with_end(Periodicity::Daily, 1, kMaxDate, kMaxDate, 2);
  // With an end date the last day no longer needs the second period's bounds, and the end cuts the
  // count to 1.
  EXPECT_EQ(daily_with_end.period_count(), 1);
}

// ---------------------------------------------------------------------------------------------
// Properties over generated challenge definitions

struct Definition {
  Periodicity periodicity = Periodicity::Daily;
  std::optional<int64_t> interval_days;
  Date start;
  std::optional<Date> end;
  std::optional<int64_t> total;

  // The fields go straight to the PeriodCalendar constructor. describe prints them, with the
  // start's weekday, for traces.
  PeriodCalendar calendar() const { return {periodicity, interval_days, start, end, total}; }

  std::string describe() const {
    std::ostringstream out;
    out << to_string(periodicity)
        << " interval=" << (interval_days ? std::to_string(*interval_days) : "null")
        << " start=" << format_date(start) << " (weekday " << weekday(start) << ")"
        << " end=" << (end ? format_date(*end) : "null")
        << " total=" << (total ? std::to_string(*total) : "null");
    return out.str();
  }
};

// The last day computed straight from the definition's meaning, without the calendar.
std::optional<Date> expected_last_day(const Definition& def) {
  std::optional<Date> by_total;
  // A total that is absent or not positive leaves by_total empty, so the end alone decides, or
  // nothing does. For example, weekly from Wednesday 11-04 with a total of 2 gives Monday 11-02
  // plus 13 days, which is 11-15.
  if (def.total && *def.total > 0) {
    const int64_t n = *def.total;
    // Matches interval(): Custom above 1 uses its interval, and everything else uses 1.
    const int64_t k =
        def.periodicity == Periodicity::Custom && def.interval_days && *def.interval_days > 1
            ? *def.interval_days
            : 1;
    switch (def.periodicity) {
      case Periodicity::Daily:
        by_total = add_days(def.start, n - 1);
        break;
      case Periodicity::Weekly:
        by_total = add_days(monday_of(def.start), 7 * n - 1);
        break;
      case Periodicity::Custom:
        by_total = add_days(def.start, n * k - 1);
        break;
    }
  }
  if (by_total && def.end) return std::min(*by_total, *def.end);
  return by_total ? by_total : def.end;
}

// The periods found by walking the lifetime one day at a time: a new period begins on the start,
// then every day (daily), every Monday (weekly) or every k days (custom).
std::vector<Period> walk_periods(const Definition& def, Date last) {
  const int64_t k =
      def.periodicity == Periodicity::Custom && def.interval_days && *def.interval_days > 1
          ? *def.interval_days
          : 1;
  std::vector<Period> periods;
  for (Date d = def.start; d <= last; d = plus(d, 1)) {
    // The start always begins period 0, so back() below always has a period to extend.
    bool begins = d == def.start;
    switch (def.periodicity) {
      case Periodicity::Daily:
        begins = true;
        break;
      case Periodicity::Weekly:
        // Weekday 0 is the Monday on which each new week begins.
        begins = begins || weekday(d) == 0;
        break;
      case Periodicity::Custom:
        // Periods begin at multiples of k days from the start. For example, k=3 from 11-01 begins
        // them on 11-01, 11-04 and 11-07.
        begins = begins || days_between(def.start, d) % k == 0;
        break;
    }
    if (begins) {
      // The index is the number of periods found so far, matching the calendar's numbering from 0.
      periods.push_back(Period{static_cast<int64_t>(periods.size()), d, d});
    } else {
      periods.back().last = d;
    }
  }
  return periods;
}

class DefinitionGenerator {
 public:
  // Seeded, so every run draws the same definitions and a failure repeats.
  explicit DefinitionGenerator(uint64_t seed) : rng_(seed) {}

  std::mt19937_64& rng() { return rng_; }

  // Both bounds are inclusive.
  int64_t uniform(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }

  // Log-uniform in [lo, hi], so small and large values are both common.
  int64_t spread(int64_t lo, int64_t hi) {
    // For lo=1 and hi=100000, hi-lo is 99999, and the loop stops at bits=17 because 2^17 = 131072
    // exceeds it. An exponent e from 0 to 17 is drawn, then lo plus a uniform draw up to
    // min(99999, 2^e - 1), so e=0 always yields lo.
    int bits = 0;
    while ((int64_t{1} << bits) <= hi - lo) ++bits;
    const int64_t limit = std::min(hi - lo, (int64_t{1} << uniform(0, bits)) - 1);
    return lo + uniform(0, limit);
  }

  // Both dates can be returned.
  Date date_between(Date lo, Date hi) { return plus(lo, uniform(0, days_between(lo, hi))); }

  // Dates where calendars go wrong: month, year and leap-day ends.
  Date boundary_date(int64_t year_lo, int64_t year_hi) {
    const int64_t year = uniform(year_lo, year_hi);
    switch (uniform(0, 5)) {
      case 0:
        return *Date::from_ymd(year, 12, 31);
      case 1:
        return *Date::from_ymd(year, 1, 1);
      case 2:
        return *Date::from_ymd(year, 2, 28);
      case 3:
        // A year without February 29 gives March 1 instead.
        return Date::from_ymd(year, 2, 29).value_or(*Date::from_ymd(year, 3, 1));
      case 4: {
        const int month = static_cast<int>(uniform(1, 12));
        // Gives the last day of the previous month. For January of kMinYear that day would fall
        // before the supported range, so the offset becomes 0 and the 1st itself is returned.
        return plus(*Date::from_ymd(year, month, 1), -1 + (year == kMinYear && month == 1));
      }
      default:
        return *Date::from_ymd(year, static_cast<int>(uniform(1, 12)), 1);
    }
  }

  Date valid_start() {
    // One start in four is a boundary date, one in four lies within 20 days of either end of the
    // valid range, and half are uniform over that range.
    switch (uniform(0, 3)) {
      case 0:
        return boundary_date(1900, 2100);
      case 1:
        return uniform(0, 1) ? plus(kFirstValidDate, uniform(0, 20))
                             : plus(kLastValidDate, -uniform(0, 20));
      default:
        return date_between(kFirstValidDate, kLastValidDate);
    }
  }

  std::optional<Date> valid_end(Date start) {
    // room keeps every drawn end at or before kLastValidDate.
    const int64_t room = days_between(start, kLastValidDate);
    switch (uniform(0, 9)) {
      case 0:
        return kLastValidDate;
      case 1:
        return start;
      case 2: {
        // A month end within reach.
        const Date near = plus(start, spread(0, room));
        const CivilDate civil = near.civil();
        const Date month_end =
            plus(civil.month == 12 ? *Date::from_ymd(civil.year + 1, 1, 1)
                                   : *Date::from_ymd(civil.year, civil.month + 1, 1),
                 -1);
        return std::min(month_end, kLastValidDate);
      }
      default:
        return plus(start, spread(0, room));
    }
  }

  int64_t valid_total() {
    // One in ten is 1 and one in ten is the maximum, so both limits appear often.
    switch (uniform(0, 9)) {
      case 0:
        return 1;
      case 1:
        return kMaxTotalPeriods;
      default:
        return spread(1, kMaxTotalPeriods);
    }
  }

  // A definition that passes challenge validation, or one with both an end and a total.
  Definition valid() {
    Definition def;
    def.periodicity = static_cast<Periodicity>(uniform(0, 2));
    // Daily and Weekly keep interval 1. Custom draws from 2 to 365, with 2, 7 and 365 each
    // favoured.
    def.interval_days = 1;
    if (def.periodicity == Periodicity::Custom) {
      switch (uniform(0, 7)) {
        case 0:
          def.interval_days = 2;
          break;
        case 1:
          def.interval_days = 365;
          break;
        case 2:
          def.interval_days = 7;
          break;
        default:
          def.interval_days = uniform(2, 365);
      }
    }
    def.start = valid_start();
    // One in ten has both an end and a total, four in ten an end only, and half a total only, so
    // each definition has at least one of them.
    switch (uniform(0, 9)) {
      case 0:
        def.end = valid_end(def.start);
        def.total = valid_total();
        break;
      case 1:
      case 2:
      case 3:
      case 4:
        def.end = valid_end(def.start);
        break;
      default:
        def.total = valid_total();
    }
    return def;
  }

  // Anything the calendar accepts, kept within years where raw bounds stay in the supported range.
  Definition arbitrary() {
    Definition def;
    def.periodicity = static_cast<Periodicity>(uniform(0, 2));
    // Intervals include absent, 1 or below, and above 365, all of which the calendar must still
    // accept.
    switch (uniform(0, 5)) {
      case 0:
        def.interval_days = std::nullopt;
        break;
      case 1:
        def.interval_days = uniform(-3, 1);
        break;
      case 2:
        def.interval_days = uniform(366, 100000);
        break;
      default:
        def.interval_days = uniform(2, 365);
    }
    // Starts reach as far as 9999-12-31, far beyond the valid range.
    def.start = uniform(0, 1) ? boundary_date(kMinYear, 9999)
                              : date_between(kMinDate, Date::ymd(9999, 12, 31));
    if (uniform(0, 2) != 0) {
      const Date lo = add_days(def.start, -400).value_or(kMinDate);
      // One end in four lies on the start or up to 400 days before it, which gives
      // end-before-start lifetimes. The rest lie up to 200000 days after the start.
      def.end =
          uniform(0, 3) == 0 ? date_between(lo, def.start) : plus(def.start, spread(0, 200000));
    }
    if (uniform(0, 2) != 0) {
      // One total in five is 0 or negative, which the calendar ignores.
      def.total = uniform(0, 4) == 0 ? uniform(-2, 0) : spread(1, kMaxTotalPeriods);
    }
    return def;
  }

 private:
  std::mt19937_64 rng_;
};

// Indexes of the periods to inspect: all of them for short challenges, otherwise the first and
// last few hundred and a random sample between.
std::vector<int64_t> sample_indexes(int64_t count, DefinitionGenerator& gen) {
  constexpr int64_t kEnumerateUpTo = 1500;
  std::vector<int64_t> indexes;
  // Above 1500 periods, only the first and last hundred and 200 random indexes are checked, sorted
  // and without repeats.
  if (count <= kEnumerateUpTo) {
    for (int64_t i = 0; i < count; ++i) indexes.push_back(i);
    return indexes;
  }
  for (int64_t i = 0; i < 100; ++i) indexes.push_back(i);
  for (int64_t i = count - 100; i < count; ++i) indexes.push_back(i);
  for (int i = 0; i < 200; ++i) indexes.push_back(gen.uniform(0, count - 1));
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  return indexes;
}

// Days of the lifetime to inspect: every day of a short one, otherwise its ends, the days
// around sampled period boundaries and random days.
std::vector<Date> sample_days(Date start, Date last, const std::vector<Period>& periods,
                              DefinitionGenerator& gen) {
  constexpr int64_t kEnumerateUpTo = 1500;
  std::vector<Date> days;
  const int64_t length = days_between(start, last) + 1;
  if (length <= kEnumerateUpTo) {
    for (int64_t i = 0; i < length; ++i) days.push_back(plus(start, i));
    return days;
  }
  for (int64_t i = 0; i < 40; ++i) {
    days.push_back(plus(start, i));
    days.push_back(plus(last, -i));
  }
  // Stepping by 1 + size/60 visits about 60 sampled periods. The days either side of each edge are
  // kept only when they lie inside the lifetime.
  for (size_t i = 0; i < periods.size(); i += 1 + periods.size() / 60) {
    for (const Date edge : {periods[i].first, periods[i].last}) {
      for (int64_t delta = -1; delta <= 1; ++delta) {
        if (const auto d = add_days(edge, delta); d && *d >= start && *d <= last)
          days.push_back(*d);
      }
    }
  }
  for (int i = 0; i < 200; ++i) days.push_back(plus(start, gen.uniform(0, length - 1)));
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

// The length in days of a raw, unclipped period.
int64_t raw_length(const PeriodCalendar& calendar) {
  switch (calendar.periodicity()) {
    case Periodicity::Daily:
      return 1;
    case Periodicity::Weekly:
      return 7;
    case Periodicity::Custom:
      return calendar.interval();
  }
  // Reached only for a periodicity value outside the three cases.
  return 0;
}

// Checks every invariant of one calendar; stops at the first failure so one bad definition does
// not flood the output.
void check_calendar(const Definition& def, DefinitionGenerator& gen) {
  // An ASSERT here returns from this function only, so the callers check HasFatalFailure.
  SCOPED_TRACE(def.describe());
  const PeriodCalendar calendar = def.calendar();
  const std::optional<Date> last = calendar.last_day();
  // last_day must match the independent reference before anything else is checked.
  ASSERT_EQ(last, expected_last_day(def));
  const std::optional<int64_t> count = calendar.period_count();

  if (!last || *last < def.start) {
    // No lifetime: nothing lies in it, whatever the day asked about.
    ASSERT_EQ(count, std::nullopt);
    for (const Date d : {def.start, plus(def.start, 1), plus(def.start, 500)}) {
      ASSERT_EQ(calendar.period_index_for(d), std::nullopt);
      ASSERT_EQ(calendar.current_period(d), std::nullopt);
      ASSERT_EQ(calendar.periods_begun_by(d), std::nullopt);
    }
    ASSERT_EQ(calendar.effective_period(0), std::nullopt);
    return;
  }
  ASSERT_TRUE(count.has_value());
  ASSERT_GE(*count, 1);
  if (def.total && *def.total > 0) {
    // The end date can only cut periods away from the total, never add any.
    ASSERT_LE(*count, *def.total);
    Definition total_only = def;
    total_only.end = std::nullopt;
    // When the total decides the last day, every one of its periods is counted.
    if (expected_last_day(total_only) == last) {
      ASSERT_EQ(*count, *def.total);
    }
  }

  // Effective periods: present exactly for 0 .. count-1, contiguous, non-overlapping, clipped
  // only at the two ends, covering start to last day.
  ASSERT_EQ(calendar.effective_period(-1), std::nullopt);
  ASSERT_EQ(calendar.effective_period(*count), std::nullopt);
  ASSERT_EQ(calendar.effective_period(*count + 1), std::nullopt);
  const int64_t length = raw_length(calendar);
  std::vector<Period> sampled;
  for (const int64_t i : sample_indexes(*count, gen)) {
    const std::optional<Period> period = calendar.effective_period(i);
    ASSERT_TRUE(period.has_value()) << "period " << i << " of " << *count;
    const std::optional<Period> raw = calendar.period_bounds(i);
    ASSERT_TRUE(raw.has_value()) << i;
    ASSERT_EQ(period->index, i);
    ASSERT_LE(period->first, period->last) << i;
    // Raw periods have their full length: 1 day, 7 days, or the Custom interval.
    ASSERT_EQ(days_between(raw->first, raw->last), length - 1) << i;
    if (calendar.periodicity() == Periodicity::Weekly) {
      // Weekly raw periods always begin on a Monday.
      ASSERT_EQ(weekday(raw->first), 0) << i;
    }
    // Only period 0 is clipped at its first day, and only the final period at its last day.
    ASSERT_EQ(period->first, i == 0 ? def.start : raw->first) << i;
    ASSERT_EQ(period->last, i == *count - 1 ? *last : raw->last) << i;
    // Both ways: the raw period holds exactly the days whose index is i.
    ASSERT_EQ(calendar.index_of(raw->last), i);
    // The first raw week can begin before the start, and index_of has no answer there.
    ASSERT_EQ(calendar.index_of(raw->first),
              raw->first < def.start ? std::nullopt : std::optional(i));
    if (const auto before = add_days(raw->first, -1); before && *before >= def.start) {
      ASSERT_EQ(calendar.index_of(*before), i - 1);
    }
    if (const auto after = add_days(raw->last, 1)) {
      ASSERT_EQ(calendar.index_of(*after), i + 1);
    }
    if (i + 1 < *count) {
      const std::optional<Period> next = calendar.effective_period(i + 1);
      ASSERT_TRUE(next.has_value()) << i + 1;
      // Each sampled period ends the day before the next one begins.
      ASSERT_EQ(next->first, plus(period->last, 1)) << "gap or overlap after period " << i;
    }
    sampled.push_back(*period);
  }

  // Every day of the lifetime lies in exactly one effective period.
  const std::vector<Date> days = sample_days(def.start, *last, sampled, gen);
  for (const Date d : days) {
    const std::optional<int64_t> index = calendar.period_index_for(d);
    ASSERT_TRUE(index.has_value()) << format_date(d);
    ASSERT_EQ(calendar.index_of(d), index) << format_date(d);
    const std::optional<Period> period = calendar.effective_period(*index);
    ASSERT_TRUE(period.has_value() && period->contains(d)) << format_date(d);
    ASSERT_EQ(calendar.current_period(d), period) << format_date(d);
    for (const int64_t other : {*index - 1, *index + 1}) {
      const std::optional<Period> neighbour = calendar.effective_period(other);
      ASSERT_FALSE(neighbour && neighbour->contains(d)) << format_date(d) << " also in " << other;
    }
    // periods_begun_by counts the current period too, so index 0 gives 1.
    ASSERT_EQ(calendar.periods_begun_by(d), *index + 1) << format_date(d);
  }

  // Outside the lifetime: nothing before the start; after the last day an index but no period.
  if (const auto before = add_days(def.start, -1)) {
    ASSERT_EQ(calendar.index_of(*before), std::nullopt);
    ASSERT_EQ(calendar.period_index_for(*before), std::nullopt);
    ASSERT_EQ(calendar.periods_begun_by(*before), std::nullopt);
  }
  std::vector<Date> after;
  // add_days fails for days past the supported range, so those are skipped.
  for (const int64_t delta : {1, 2, 7, 8, 400, 100000}) {
    if (const auto d = add_days(*last, delta)) after.push_back(*d);
  }
  for (const Date d : after) {
    ASSERT_EQ(calendar.period_index_for(d), std::nullopt) << format_date(d);
    ASSERT_EQ(calendar.current_period(d), std::nullopt) << format_date(d);
    ASSERT_EQ(calendar.periods_begun_by(d), count) << format_date(d);
    const std::optional<int64_t> index = calendar.index_of(d);
    // index_of keeps counting after the last day, and the raw bounds of that index must hold the
    // day.
    ASSERT_TRUE(index.has_value() && *index >= *count - 1) << format_date(d);
    const std::optional<Period> raw = calendar.period_bounds(*index);
    ASSERT_TRUE(raw.has_value() && raw->contains(d)) << format_date(d);
  }

  // periods_begun_by never decreases along the days, from before the start to after the end.
  std::vector<Date> timeline = days;
  if (const auto before = add_days(def.start, -3)) timeline.insert(timeline.begin(), *before);
  timeline.insert(timeline.end(), after.begin(), after.end());
  int64_t previous = 0;
  for (const Date d : timeline) {
    // A day before the start counts as 0 periods begun.
    const int64_t begun = calendar.periods_begun_by(d).value_or(0);
    ASSERT_GE(begun, previous) << format_date(d);
    previous = begun;
  }

  // Against a day-by-day walk for lifetimes short enough to walk.
  if (days_between(def.start, *last) < 1200) {
    const std::vector<Period> walked = walk_periods(def, *last);
    ASSERT_EQ(*count, static_cast<int64_t>(walked.size()));
    for (const Period& expected : walked)
      ASSERT_EQ(calendar.effective_period(expected.index), expected);
  }
}

TEST(PeriodCalendarProperty, ValidChallengesSatisfyEveryInvariant) {
  // The fixed seed draws the same 1200 definitions on every run.
  DefinitionGenerator gen(0x5eed2026);
  std::set<std::pair<Periodicity, int>> starts_seen;
  int with_max_total = 0;
  int ending_on_last_valid_day = 0;
  for (int sample = 0; sample < 1200; ++sample) {
    const Definition def = gen.valid();
    starts_seen.insert({def.periodicity, weekday(def.start)});
    with_max_total += def.total == kMaxTotalPeriods;
    ending_on_last_valid_day += def.end == kLastValidDate;
    check_calendar(def, gen);
    // check_calendar's ASSERTs only leave that function, so this stops the test at the first
    // failure.
    if (HasFatalFailure()) return;
  }
  // The generator really covered what the properties are meant to cover.
  EXPECT_EQ(starts_seen.size(), 21u);
  // Each counter checks that a rare case was drawn more than 20 times.
  EXPECT_GT(with_max_total, 20);
  EXPECT_GT(ending_on_last_valid_day, 20);
}

TEST(PeriodCalendarProperty, ArbitraryDefinitionsStayConsistent) {
  DefinitionGenerator gen(0xbadda7e5);
  for (int sample = 0; sample < 800; ++sample) {
    // Draws anything the calendar accepts, valid or not.
    check_calendar(gen.arbitrary(), gen);
    if (HasFatalFailure()) return;
  }
}

TEST(PeriodCalendarProperty, EveryStartWeekdayOfAWeeklyChallengeAlignsToMondays) {
  // One week of starts across a leap-year end, each with a few lifetimes.
  for (Date start = Date::ymd(2024, 12, 26); start <= Date::ymd(2025, 1, 1);
       start = plus(start, 1)) {
    for (const int64_t total : {1, 2, 53}) {
      const PeriodCalendar calendar(Periodicity::Weekly, 1, start, std::nullopt, total);
      // The first effective period ends on that week's Sunday. For example, Thursday 2024-12-26,
      // weekday 3, ends on 12-29.
      ASSERT_EQ(calendar.effective_period(0)->last, plus(start, 6 - weekday(start)));
      // A total counts the clipped first week as a whole one.
      ASSERT_EQ(calendar.last_day(), plus(monday_of(start), 7 * total - 1));
      ASSERT_EQ(calendar.period_count(), total);
    }
  }
}

TEST(PeriodCalendarProperty, LongChallengesCountEveryPeriodToTheLimits) {
  // Listing every period of the largest challenges: count, contiguity and coverage in full.
  const Definition definitions[] = {
      {Periodicity::Daily, 1, kFirstValidDate, std::nullopt, kMaxTotalPeriods},
      {Periodicity::Weekly, 1, Date::ymd(2024, 2, 29), std::nullopt, kMaxTotalPeriods},
      {Periodicity::Custom, 365, kLastValidDate, std::nullopt, kMaxTotalPeriods},
      {Periodicity::Daily, 1, kFirstValidDate, kLastValidDate, std::nullopt},
      {Periodicity::Custom, 2, Date::ymd(1900, 2, 28), kLastValidDate, std::nullopt},
  };
  for (const Definition& def : definitions) {
    SCOPED_TRACE(def.describe());
    const PeriodCalendar calendar = def.calendar();
    const std::optional<int64_t> count = calendar.period_count();
    ASSERT_TRUE(count.has_value());
    Date expected_first = def.start;
    int64_t listed = 0;
    // Lists periods until the first missing one, so a gap would stop the count short of
    // period_count.
    for (int64_t i = 0;; ++i) {
      const std::optional<Period> period = calendar.effective_period(i);
      if (!period) break;
      ASSERT_EQ(period->first, expected_first) << i;
      expected_first = plus(period->last, 1);
      ++listed;
    }
    EXPECT_EQ(listed, *count);
    // The listed periods together end exactly on the last day.
    EXPECT_EQ(plus(expected_first, -1), calendar.last_day());
  }
}

}  // namespace
}  // namespace brivel
