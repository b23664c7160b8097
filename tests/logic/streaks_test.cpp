/*
 * Tests the period marks store and the streak and count functions built on it. Marks are given as
 * strings through marks_of, and calendars through daily or the PeriodCalendar constructor. Each
 * function is then checked against a table of cases for a fixed today. Periods are indexed from 0
 * at the calendar's start, so the i-th character of a marks string is period i.
 */
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "logic/streaks.hpp"

namespace brivel {
namespace {

using enum PeriodStatus;

// Later set calls replace earlier ones for the same index, so 1 ends Done and 9 ends Missed.
// Indexes never set, past the last one or negative all read as Pending, and done_indexes comes
// back sorted.
TEST(PeriodMarksTest, SetInAnyOrderKeepsOneMarkPerIndex) {
  PeriodMarks marks;
  for (auto [index, status] :
       {std::pair{5, Done}, {1, Missed}, {9, Done}, {3, Done}, {1, Done}, {9, Missed}, {0, Done}}) {
    marks.set(index, status);
  }
  EXPECT_EQ(marks.done_indexes(), (std::vector<std::int64_t>{0, 1, 3, 5}));
  EXPECT_EQ(marks.status(9), Missed);
  EXPECT_EQ(marks.status(2), Pending);
  EXPECT_EQ(marks.status(10), Pending);
  EXPECT_EQ(marks.status(-1), Pending);
}

// Built from an unsorted list, the later entry of a duplicate wins; done indexes 2 and 4 are not
// adjacent, so the longest streak is 1.
TEST(PeriodMarksTest, BuiltFromUnsortedMarksTheLaterOfTwoHolds) {
  PeriodMarks marks({{7, Done}, {2, Missed}, {7, Missed}, {4, Done}, {2, Done}});
  EXPECT_EQ(marks.done_indexes(), (std::vector<std::int64_t>{2, 4}));
  EXPECT_EQ(marks.status(7), Missed);
  EXPECT_EQ(longest_streak(marks), 1);
  EXPECT_EQ(PeriodMarks().status(0), Pending);
}

// Marks written one character a period from index 0: 'D' done, 'M' missed, '.' pending.
PeriodMarks marks_of(std::string_view text) {
  PeriodMarks marks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 'D') marks.set(static_cast<std::int64_t>(i), Done);
    if (text[i] == 'M') marks.set(static_cast<std::int64_t>(i), Missed);
  }
  return marks;
}

// Daily periods of one day; with neither end nor total the calendar has no last day, which
// count_periods treats as counting nothing.
PeriodCalendar daily(Date start, std::optional<Date> end = std::nullopt,
                     std::optional<std::int64_t> total = std::nullopt) {
  return PeriodCalendar(Periodicity::Daily, 1, start, end, total);
}

TEST(StreaksTest, CurrentStreakCountsBackFromTheCurrentOrLastPeriod) {
  // Ten daily periods, 2026-11-01 to 2026-11-10; a weekly challenge from Wednesday 2026-11-04.
  const PeriodCalendar ten = daily(Date::ymd(2026, 11, 1), std::nullopt, 10);
  const PeriodCalendar weekly(Periodicity::Weekly, 1, Date::ymd(2026, 11, 4), std::nullopt, 10);
  struct Case {
    const char* name;
    const PeriodCalendar& calendar;
    const char* marks;
    Date today;
    std::int64_t expected;
  };
  // With ten from 2026-11-01 and today 2026-11-06, the current period is 5. 'D.DDD' on 11-05
  // counts periods 4, 3 and 2 and stops at the pending 1. Once the calendar has ended, the count
  // starts from period 9, the last one. In the weekly case 11-12 falls in week 1, counting from
  // the week of the start date.
  const Case cases[] = {
      {"a pending current period counts 0 and breaks nothing", ten, "DDDDD.",
       Date::ymd(2026, 11, 6), 5},
      {"a done current period counts", ten, "DDDDDD", Date::ymd(2026, 11, 6), 6},
      {"a missed current period gives 0", ten, "DDDDDM", Date::ymd(2026, 11, 6), 0},
      {"the first earlier period not done stops the count", ten, "DDMDD.", Date::ymd(2026, 11, 6),
       2},
      {"an earlier pending period stops it too", ten, "D.DDD", Date::ymd(2026, 11, 5), 3},
      {"before the start", ten, "", Date::ymd(2026, 10, 30), 0},
      {"ended, every period done", ten, "DDDDDDDDDD", Date::ymd(2026, 11, 15), 10},
      {"ended with its last period not done", ten, "DDDDDDDDD.", Date::ymd(2026, 11, 15), 0},
      {"ended, counted back from the last period", ten, "DDDDDDDDMD", Date::ymd(2026, 11, 15), 1},
      {"weekly: the week of today pending, the week before done", weekly, "D.",
       Date::ymd(2026, 11, 12), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(current_streak(c.calendar, marks_of(c.marks), c.today), c.expected) << c.name;
  }
}

TEST(StreaksTest, LongestStreakIsTheLongestRunOfConsecutiveDoneIndexes) {
  // 'D.DDD.D' has runs of 1, 3 and 1, so the result is 3; missed and pending both end a run.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"", 0}, {"...", 0}, {"D", 1}, {"D.DDD.D", 3}, {"DMDD", 2}, {"DD...DDD", 3}, {"MMDM", 1},
  };
  for (const auto& [marks, expected] : cases) {
    EXPECT_EQ(longest_streak(marks_of(marks)), expected) << marks;
  }
}

TEST(StreaksTest, GlobalStreaksCountPerfectDaysAndSkipNeutralOnesAndABrokenToday) {
  const Date today = Date::ymd(2026, 11, 12);
  const PeriodCalendar from9 = daily(Date::ymd(2026, 11, 9), std::nullopt, 1000);
  const PeriodCalendar from10 = daily(Date::ymd(2026, 11, 10), std::nullopt, 1000);
  const PeriodCalendar week =
      PeriodCalendar(Periodicity::Weekly, 1, Date::ymd(2026, 11, 9), std::nullopt, 1000);
  const PeriodCalendar old = daily(Date::ymd(2026, 11, 1), Date::ymd(2026, 11, 3));
  const PeriodCalendar later = daily(Date::ymd(2026, 11, 10), Date::ymd(2026, 11, 30));
  const PeriodCalendar tomorrow = daily(Date::ymd(2026, 11, 13), std::nullopt, 1000);
  struct Entry {
    const PeriodCalendar* calendar;
    const char* marks;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::int64_t current;
    std::int64_t longest;
  };
  // Today is 2026-11-12. With from10 marked 'D.D', 11-11 is not perfect, so 11-12 alone is the
  // current streak and 11-09 to 11-10 is the longest. The unmarked week covers 11-09 to 11-15, so
  // its past days break. old and later leave 11-04 to 11-09 without any challenge; those days are
  // skipped, which joins 3 and 2 into 5.
  const Case cases[] = {
      {"no challenge", {}, 0, 0},
      {"a challenge that starts tomorrow", {{&tomorrow, ""}}, 0, 0},
      {"one challenge, today still pending", {{&from9, "DDD."}}, 3, 3},
      {"one challenge, today done", {{&from9, "DDDD"}}, 4, 4},
      {"a day one challenge left pending is broken", {{&from9, "DDDD"}, {&from10, "D.D"}}, 1, 2},
      {"an unmarked week breaks its past days", {{&from9, "DDD"}, {&week, ""}}, 0, 0},
      {"the same week marked", {{&from9, "DDD"}, {&week, "D"}}, 3, 3},
      {"days without any challenge are neutral", {{&old, "DDD"}, {&later, "DD"}}, 5, 5},
  };
  for (const Case& c : cases) {
    std::vector<PeriodMarks> marks;
    // The reserve stops marks from reallocating, so the pointers stored in histories stay valid
    // while the loop grows the vector.
    marks.reserve(c.entries.size());
    std::vector<ChallengeHistory> histories;
    for (const Entry& e : c.entries) {
      marks.push_back(marks_of(e.marks));
      histories.push_back({e.calendar, &marks.back()});
    }
    GlobalStreaks streaks = global_streaks(histories, today);
    EXPECT_EQ(streaks.current, c.current) << c.name;
    EXPECT_EQ(streaks.longest, c.longest) << c.name;
  }
}

TEST(StreaksTest, CountPeriodsClipsTheRangeToTheLifetimeAndToToday) {
  const PeriodCalendar ten = daily(Date::ymd(2026, 11, 1), std::nullopt, 10);
  const PeriodCalendar weekly(Periodicity::Weekly, 1, Date::ymd(2026, 11, 4), std::nullopt, 3);
  const PeriodCalendar open_ended = daily(Date::ymd(2026, 11, 1));
  struct Case {
    const char* name;
    const PeriodCalendar& calendar;
    const char* marks;
    Date from;
    Date to;
    Date today;
    std::int64_t done;
    std::int64_t total;
  };
  // ten's last day is 11-10, so 11-03 to 11-20 becomes periods 2 to 9: total 8, with 3 and 5 done.
  // Clipping to today 11-05 leaves 2 to 4, with only 3 done. The weekly case counts week 1 because
  // 11-10 falls in it.
  const Case cases[] = {
      {"clipped to the last day", ten, "DD.D.D", Date::ymd(2026, 11, 3), Date::ymd(2026, 11, 20),
       Date::ymd(2026, 11, 30), 2, 8},
      {"clipped to today", ten, "DD.D.D", Date::ymd(2026, 11, 3), Date::ymd(2026, 11, 20),
       Date::ymd(2026, 11, 5), 1, 3},
      {"clipped to the start", ten, "DMD", Date::ymd(2026, 10, 20), Date::ymd(2026, 11, 3),
       Date::ymd(2026, 11, 30), 2, 3},
      {"a range before the start", ten, "D", Date::ymd(2026, 10, 1), Date::ymd(2026, 10, 20),
       Date::ymd(2026, 11, 30), 0, 0},
      {"a range that ends before it begins", ten, "D", Date::ymd(2026, 11, 5),
       Date::ymd(2026, 11, 4), Date::ymd(2026, 11, 30), 0, 0},
      {"today before the range", ten, "D", Date::ymd(2026, 11, 5), Date::ymd(2026, 11, 8),
       Date::ymd(2026, 11, 4), 0, 0},
      {"one day of a week counts the week", weekly, ".D", Date::ymd(2026, 11, 10),
       Date::ymd(2026, 11, 10), Date::ymd(2026, 11, 30), 1, 1},
      {"no last day counts nothing", open_ended, "DDD", Date::ymd(2026, 11, 1),
       Date::ymd(2026, 11, 3), Date::ymd(2026, 11, 30), 0, 0},
  };
  for (const Case& c : cases) {
    PeriodCount count = count_periods(c.calendar, marks_of(c.marks), c.from, c.to, c.today);
    EXPECT_EQ(count.done, c.done) << c.name;
    EXPECT_EQ(count.total, c.total) << c.name;
  }
}

}  // namespace
}  // namespace brivel
