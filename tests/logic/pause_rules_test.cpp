/*
 * Tests the pause rules. PauseDays merges date runs, PauseBook picks the runs that apply to one
 * challenge, and PausedPeriods marks a period of a PeriodCalendar as paused when at least half of
 * its days lie in those runs. The status helpers and the streak and count functions then take a
 * PeriodMarks and a PausedPeriods. A skipped period, or a paused pending or missed one, is
 * excused: it neither breaks nor extends a streak and leaves the compliance total. All dates fall
 * in 2026 and are built with d.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "logic/pause_rules.hpp"
#include "logic/streaks.hpp"

namespace brivel {
namespace {

using enum PeriodStatus;

// Dereferences the optional from from_ymd, so only real calendar dates may be passed.
constexpr Date d(int month, int day) { return *Date::from_ymd(2026, month, day); }

// An empty last day makes the run open-ended.
DateRun run(Date first, std::optional<Date> last) { return {first, last}; }

TEST(PauseDaysTest, OverlappingAndTouchingPausesAreOneRun) {
  // 11-01..05 and 11-03..08 overlap, and 11-09..10 touches them, giving 11-01..10. The open run
  // from 11-12 swallows 11-14..16 and 11-20..25. Runs come out sorted by their first day.
  const PauseDays days({run(d(11, 20), d(11, 25)), run(d(11, 1), d(11, 5)), run(d(11, 3), d(11, 8)),
                        run(d(11, 9), d(11, 10)), run(d(11, 12), std::nullopt),
                        run(d(11, 14), d(11, 16)),
                        run(d(10, 9), d(10, 1))});  // the last ends before it begins: nothing
  EXPECT_EQ(std::vector(days.runs().begin(), days.runs().end()),
            (std::vector{run(d(11, 1), d(11, 10)), run(d(11, 12), std::nullopt)}));
  EXPECT_EQ(days.run_containing(d(11, 10)), run(d(11, 1), d(11, 10)));
  EXPECT_EQ(days.run_containing(d(11, 11)), std::nullopt);
  EXPECT_EQ(days.run_containing(d(12, 31)), run(d(11, 12), std::nullopt));
  EXPECT_EQ(days.run_containing(d(10, 31)), std::nullopt);
  // Both ends are inclusive: 11-01..10 gives 10 days and 11-12..13 gives 2, for 12. The October
  // days in the range add nothing.
  EXPECT_EQ(days.covered_days(d(10, 30), d(11, 13)), 12);
  EXPECT_TRUE(PauseDays().empty());
  EXPECT_EQ(PauseDays().covered_days(d(1, 1), d(12, 31)), 0);
}

TEST(PauseDaysTest, ABookGivesEachChallengeItsOwnPausesAndTheGlobalOnes) {
  // The first pause has no challenge id, so it applies to every challenge.
  const std::vector<Pause> pauses = {
      {"g", std::nullopt, d(11, 1), d(11, 2), "", ""},
      {"a", "a", d(11, 3), d(11, 4), "", ""},
      {"b", "b", d(11, 10), std::nullopt, "", ""},
  };
  const PauseBook book(pauses);
  const auto runs_of = [&](const std::string& id) {
    const PauseDays days = book.days_for(id);
    return std::vector(days.runs().begin(), days.runs().end());
  };
  // The global 11-01..02 touches a's own 11-03..04, so the two merge into a single run.
  EXPECT_EQ(runs_of("a"), std::vector{run(d(11, 1), d(11, 4))});
  // A challenge with no pauses of its own still gets the global ones.
  EXPECT_EQ(runs_of("c"), std::vector{run(d(11, 1), d(11, 2))});
  EXPECT_EQ(book.days_for("b").run_containing(d(11, 30)), run(d(11, 10), std::nullopt));
  EXPECT_TRUE(PauseBook().days_for("a").empty());
}

// The indexes paused for `calendar` and `runs`, listed up to `up_to`.
std::vector<std::int64_t> paused_indexes(const PeriodCalendar& calendar, std::vector<DateRun> runs,
                                         std::int64_t up_to = 12) {
  // Indexes 0 through up_to, both included, are checked one at a time.
  const PausedPeriods paused(calendar, PauseDays(std::move(runs)));
  std::vector<std::int64_t> out;
  for (std::int64_t i = 0; i <= up_to; ++i) {
    if (paused.contains(i)) out.push_back(i);
  }
  return out;
}

TEST(PausedPeriodsTest, APeriodIsPausedWhenAtLeastHalfOfItsDaysAre) {
  // Daily from Sunday 2026-11-01; weekly from Wednesday 2026-11-04 (its first week has five
  // days, Wednesday to Sunday); every four days from 2026-11-01; weekly ending on a Tuesday.
  const PeriodCalendar daily(Periodicity::Daily, 1, d(11, 1), std::nullopt, 100);
  // Period 0 runs Wednesday 11-04 to Sunday 11-08, period 1 runs Monday 11-09 to 11-15, and so on.
  const PeriodCalendar weekly(Periodicity::Weekly, 1, d(11, 4), std::nullopt, 10);
  const PeriodCalendar every4(Periodicity::Custom, 4, d(11, 1), std::nullopt, 10);
  // Periods run 11-02..08, 11-09..15, and a last one cut to 11-16..17 by the end date.
  const PeriodCalendar weekly_end(Periodicity::Weekly, 1, d(11, 2), d(11, 17), std::nullopt);
  struct Case {
    const char* name;
    const PeriodCalendar& calendar;
    std::vector<DateRun> runs;
    std::vector<std::int64_t> expected;
  };
  // Half is inclusive: in the weekly_end case one paused day of a two-day week is enough. For
  // every4, periods run 11-01..04, 05..08, 09..12, 13..16 and 17..20. The pause 11-04..17 gives
  // periods 0 and 4 only one day each, so only 1 to 3 are paused. Days before the start never
  // count: 11-02..06 gives the clipped week 3 of its 5 days.
  const std::vector<Case> cases = {
      {"daily: the day itself", daily, {run(d(11, 3), d(11, 5))}, {2, 3, 4}},
      {"daily: a pause of one day", daily, {run(d(11, 8), d(11, 8))}, {7}},
      {"daily: a pause before the start covers its first days",
       daily,
       {run(d(10, 20), d(11, 2))},
       {0, 1}},
      {"daily: without an end, every later period",
       daily,
       {run(d(11, 11), std::nullopt)},
       {10, 11, 12}},
      {"weekly: four days of seven", weekly, {run(d(11, 12), d(11, 15))}, {1}},
      {"weekly: three days of seven are not enough", weekly, {run(d(11, 13), d(11, 15))}, {}},
      {"weekly: half a week each side of a Monday", weekly, {run(d(11, 12), d(11, 19))}, {1, 2}},
      {"weekly: the clipped first week counts its five days, three of them",
       weekly,
       {run(d(11, 2), d(11, 6))},
       {0}},
      {"weekly: two of five are not enough", weekly, {run(d(11, 1), d(11, 5))}, {}},
      {"weekly: two pauses in one week add up",
       weekly,
       {run(d(11, 9), d(11, 10)), run(d(11, 14), d(11, 15))},
       {1}},
      {"weekly: the last week clipped to two days, one of them",
       weekly_end,
       {run(d(11, 17), std::nullopt)},
       {2}},
      {"every 4 days: two of four", every4, {run(d(11, 7), d(11, 10))}, {1, 2}},
      {"every 4 days: one of four is not enough", every4, {run(d(11, 8), d(11, 9))}, {}},
      {"every 4 days: a long pause covers the periods inside",
       every4,
       {run(d(11, 4), d(11, 17))},
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paused_indexes(c.calendar, c.runs), c.expected) << c.name;
  }
}

TEST(PausedPeriodsTest, ContainsAllNeedsOneUnbrokenRangeOfPausedPeriods) {
  const PeriodCalendar daily(Periodicity::Daily, 1, d(11, 1), std::nullopt, 100);
  // The pauses mark daily indexes 2 to 4 and 6. So (2,6) fails at 5 and (1,2) fails at 1. A first
  // index above the last is an empty range and gives true, even on a default PausedPeriods that
  // contains nothing.
  const PausedPeriods paused(daily, PauseDays({run(d(11, 3), d(11, 5)), run(d(11, 7), d(11, 7))}));
  EXPECT_TRUE(paused.contains_all(2, 4));
  EXPECT_FALSE(paused.contains_all(2, 6));
  EXPECT_FALSE(paused.contains_all(1, 2));
  EXPECT_TRUE(paused.contains_all(6, 6));
  EXPECT_TRUE(paused.contains_all(5, 4));  // empty
  EXPECT_TRUE(PausedPeriods().contains_all(3, 2));
  EXPECT_FALSE(PausedPeriods().contains(0));
}

TEST(PauseRulesTest, ExcusedAndShownStatus) {
  // Skipped is excused even unpaused, Pending and Missed only when paused, and Done never.
  EXPECT_TRUE(is_excused(Skipped, false));
  EXPECT_TRUE(is_excused(Pending, true));
  EXPECT_TRUE(is_excused(Missed, true));
  EXPECT_FALSE(is_excused(Done, true));
  EXPECT_FALSE(is_excused(Missed, false));
  EXPECT_FALSE(is_excused(Pending, false));
  // The shown word turns Pending and Missed into "paused" when paused, but keeps Done and Skipped.
  EXPECT_EQ(shown_status_word(Missed, true), "paused");
  EXPECT_EQ(shown_status_word(Pending, true), "paused");
  EXPECT_EQ(shown_status_word(Done, true), "done");
  EXPECT_EQ(shown_status_word(Skipped, true), "skipped");
  EXPECT_EQ(shown_status_word(Missed, false), "missed");
}

// Marks one character a period from index 0: 'D' done, 'M' missed, 'S' skipped, '.' pending.
PeriodMarks marks_of(std::string_view text) {
  // Characters other than the three letters, such as '.', set nothing, and an unset index reads as
  // pending.
  PeriodMarks marks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto index = static_cast<std::int64_t>(i);
    if (text[i] == 'D') marks.set(index, Done);
    if (text[i] == 'M') marks.set(index, Missed);
    if (text[i] == 'S') marks.set(index, Skipped);
  }
  return marks;
}

// The three periodicities from Monday 2026-11-02: daily, weekly, and every three days.
const PeriodCalendar kDaily(Periodicity::Daily, 1, d(11, 2), std::nullopt, 100);
// kDaily index n is 11-02 plus n days. kWeekly weeks begin 11-02, 11-09, 11-16 and 11-23. kEvery3
// periods begin 11-02, 11-05, 11-08, 11-11 and 11-14. kTenDays ends on 11-11.
const PeriodCalendar kWeekly(Periodicity::Weekly, 1, d(11, 2), std::nullopt, 100);
const PeriodCalendar kEvery3(Periodicity::Custom, 3, d(11, 2), std::nullopt, 100);
const PeriodCalendar kTenDays(Periodicity::Daily, 1, d(11, 2), std::nullopt, 10);

// marks follows marks_of, today picks the current period, and current and longest are the expected
// streaks.
struct StreakCase {
  const char* name;
  const PeriodCalendar& calendar;
  const char* marks;
  std::vector<DateRun> pauses;
  Date today;
  std::int64_t current;
  std::int64_t longest;
};

// With "DD...DD" and a pause on 11-04..06, indexes 2 to 4 are paused pending days. Today 11-08 is
// index 6, so 0, 1, 5 and 6 give 4. In "DD.DD" the unpaused pending day at index 2 breaks, leaving
// 3 and 4. In the last case 11-10 alone is one day of 11-08..10, so that period breaks. The
// current streak is then period 3 alone, while periods 0 and 1 give the longest, 2.
TEST(PauseStreaksTest, ExcusedPeriodsNeitherBreakNorExtendAStreak) {
  const std::vector<StreakCase> cases = {
      {"daily: a skipped day is stepped over", kDaily, "DDSDD.", {}, d(11, 7), 4, 4},
      {"daily: a skipped current day counts nothing", kDaily, "DDDS", {}, d(11, 5), 3, 3},
      {"daily: a missed day still breaks", kDaily, "DDMDD.", {}, d(11, 7), 2, 2},
      {"daily: paused pending days are stepped over",
       kDaily,
       "DD...DD",
       {run(d(11, 4), d(11, 6))},
       d(11, 8),
       4,
       4},
      {"daily: missed marks inside a pause made in the past are excused",
       kDaily,
       "DDMMMDD",
       {run(d(11, 4), d(11, 6))},
       d(11, 8),
       4,
       4},
      {"daily: a done day inside a pause keeps its credit",
       kDaily,
       "DDD.DD",
       {run(d(11, 4), d(11, 5))},
       d(11, 7),
       5,
       5},
      {"daily: a pause without an end covers today",
       kDaily,
       "DDD...",
       {run(d(11, 5), std::nullopt)},
       d(11, 7),
       3,
       3},
      {"daily: a pause elsewhere changes nothing",
       kDaily,
       "DD.DD",
       {run(d(11, 20), std::nullopt)},
       d(11, 6),
       2,
       2},
      {"daily: an ended challenge whose last days are paused",
       kTenDays,
       "DDDDDDDD..",
       {run(d(11, 10), std::nullopt)},
       d(11, 20),
       8,
       8},
      {"weekly: a week paused four of seven days is stepped over",
       kWeekly,
       "D.D.",
       {run(d(11, 12), d(11, 15))},
       d(11, 25),
       2,
       2},
      {"weekly: a week paused three of seven days breaks",
       kWeekly,
       "D.D.",
       {run(d(11, 13), d(11, 15))},
       d(11, 25),
       1,
       1},
      {"weekly: a skipped week", kWeekly, "DSD", {}, d(11, 18), 2, 2},
      {"every 3 days: a period paused two of three days",
       kEvery3,
       "DD.D.",
       {run(d(11, 9), d(11, 10))},
       d(11, 15),
       3,
       3},
      {"every 3 days: one of three is not enough",
       kEvery3,
       "DD.D.",
       {run(d(11, 10), d(11, 10))},
       d(11, 15),
       1,
       2},
  };
  for (const StreakCase& c : cases) {
    // longest_streak gets neither the calendar nor today, only the marks and the pauses.
    const PausedPeriods paused(c.calendar, PauseDays(c.pauses));
    const PeriodMarks marks = marks_of(c.marks);
    EXPECT_EQ(current_streak(c.calendar, marks, c.today, paused), c.current) << c.name;
    EXPECT_EQ(longest_streak(marks, paused), c.longest) << c.name;
  }
}

TEST(PauseStreaksTest, CompliancePercentageLeavesExcusedPeriodsOutOfTheTotal) {
  struct Case {
    const char* name;
    const PeriodCalendar& calendar;
    const char* marks;
    std::vector<DateRun> pauses;
    std::int64_t done;
    std::int64_t total;
  };
  // Counted from 2026-11-02 to 2026-11-15, today 2026-11-15.
  const std::vector<Case> cases = {
      {"daily: skipped days are out", kDaily, "DSSDMD", {}, 3, 12},
      {"daily: paused days are out, a done one stays in",
       kDaily,
       "DDD.D",
       {run(d(11, 5), d(11, 16))},
       4,
       4},
      {"daily: missed marks inside a pause are out",
       kDaily,
       "MMMM",
       {run(d(11, 2), d(11, 3))},
       0,
       12},
      {"weekly: the half rule decides", kWeekly, "D", {run(d(11, 9), d(11, 12))}, 1, 1},
      {"every 3 days: a missed period paused is out, a done one stays",
       kEvery3,
       "DMDMD",
       {run(d(11, 5), d(11, 10))},
       3,
       4},
  };
  for (const Case& c : cases) {
    const PausedPeriods paused(c.calendar, PauseDays(c.pauses));
    // Daily over 11-02..15 is 14 periods, so "DSSDMD" drops two skipped ones for a total of 12.
    // The pause 11-05..16 covers indexes 3 to 13, and all of them leave except the done index 4.
    // Every 3 days, periods 11-05..07 (missed) and 11-08..10 (done) are fully paused, and only the
    // missed one leaves, giving 3 of 4.
    const PeriodCount count =
        count_periods(c.calendar, marks_of(c.marks), d(11, 2), d(11, 15), d(11, 15), paused);
    EXPECT_EQ(count.done, c.done) << c.name;
    EXPECT_EQ(count.total, c.total) << c.name;
  }
}

TEST(PauseStreaksTest, ADayOnWhichEveryChallengeIsExcusedNeitherBreaksNorExtendsTheGlobalStreak) {
  const PeriodCalendar a(Periodicity::Daily, 1, d(11, 2), std::nullopt, 100);
  const PeriodCalendar b(Periodicity::Daily, 1, d(11, 2), std::nullopt, 100);
  const PeriodCalendar week(Periodicity::Weekly, 1, d(11, 2), std::nullopt, 100);
  struct Entry {
    const PeriodCalendar* calendar;
    const char* marks;
    std::vector<DateRun> pauses;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::int64_t current;
    std::int64_t longest;
  };
  // Today is Sunday 2026-11-08, the seventh day.
  const std::vector<Case> cases = {
      {"both paused on days 3 to 4: neutral",
       {{&a, "DD..DDD", {run(d(11, 4), d(11, 5))}}, {&b, "DD..DDD", {run(d(11, 4), d(11, 5))}}},
       5,
       5},
      {"one skipped, the other done: still perfect",
       {{&a, "DDSDDDD", {}}, {&b, "DDDDDDD", {}}},
       7,
       7},
      {"one skipped, the other missed: broken", {{&a, "DDSDDDD", {}}, {&b, "DDMDDDD", {}}}, 4, 4},
      {"a global pause from day 5 without an end: today neutral",
       {{&a, "DDDD...", {run(d(11, 6), std::nullopt)}},
        {&b, "DDDD...", {run(d(11, 6), std::nullopt)}}},
       4,
       4},
      {"a week paused four days: its days count on the daily one only",
       {{&a, "DDDDDDD", {}}, {&week, "", {run(d(11, 2), d(11, 5))}}},
       7,
       7},
      {"a week paused three days: it breaks its days before today",
       {{&a, "DDDDDDD", {}}, {&week, "", {run(d(11, 2), d(11, 4))}}},
       0,
       0},
  };
  for (const Case& c : cases) {
    std::vector<PeriodMarks> marks;
    std::vector<PausedPeriods> paused;
    // reserve keeps push_back from reallocating. histories holds pointers to the last element of
    // marks and paused, and a reallocation would leave them dangling.
    marks.reserve(c.entries.size());
    paused.reserve(c.entries.size());
    std::vector<ChallengeHistory> histories;
    for (const Entry& e : c.entries) {
      marks.push_back(marks_of(e.marks));
      paused.emplace_back(*e.calendar, PauseDays(e.pauses));
      histories.push_back({e.calendar, &marks.back(), &paused.back()});
    }
    // Today 11-08 is daily index 6 and the last day of week 0. A skipped day counts when the other
    // challenge is done, but breaks when it is missed. A week paused only three days stays an
    // unexcused pending period and keeps every day from counting.
    const GlobalStreaks streaks = global_streaks(histories, d(11, 8));
    EXPECT_EQ(streaks.current, c.current) << c.name;
    EXPECT_EQ(streaks.longest, c.longest) << c.name;
  }
}

}  // namespace
}  // namespace brivel
