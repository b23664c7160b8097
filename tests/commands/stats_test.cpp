/*
 * Checks the statistics commands through the fixture `f`: percentages written as single-precision
 * JSON numbers, per-challenge counts clipped to a date range, the overview across active
 * challenges, weekly and monthly series, and the heatmap. Each test sets the fixture clock,
 * creates and marks challenges with the ChallengeTest helpers, then calls a command by name with
 * JSON arguments. `f.ok` expects success, `f.error` expects an error object, and `f.call` returns
 * the raw outcome so its kind can be checked.
 */
#include <gtest/gtest.h>

#include "logic/percent.hpp"
#include "support/challenge_test.hpp"

namespace brivel {
namespace {

// The percentage is a float, so its JSON text is the shortest decimal that reads back to that
// float: 2/3 gives 66.66667 and 3/5 gives 60.000004, not 60. Whole values keep a ".0". Zero of
// zero has no percentage and dumps as null, while 0 of 7 is 0.0.
TEST(PercentTest, SinglePrecisionShortestWithAFraction) {
  struct Case {
    std::int64_t done, total;
    std::string json;
  };
  const Case cases[] = {{2, 3, "66.66667"},  {1, 3, "33.333336"}, {3, 4, "75.0"}, {1, 1, "100.0"},
                        {3, 5, "60.000004"}, {0, 7, "0.0"},       {0, 0, "null"}};
  for (const auto& c : cases) {
    EXPECT_EQ(percent_json(percentage(c.done, c.total)).dump(), c.json) << c.done << "/" << c.total;
  }
}

class StatsTest : public testing::ChallengeTest {
 protected:
  // Builds the from/to object that every range-taking stats command expects.
  Json range(const std::string& from, const std::string& to) {
    return {{"from", from}, {"to", to}};
  }
};

// Today is the fifth day of the daily challenge, so periods 0..4 exist: 0, 1 and 3 are done, 2 is
// missed and 4 is pending. That gives 3 of 5 (60.000004), a current streak of 1 (period 3, with
// today skipped) and a max streak of 2 (periods 0-1). Widening the range past today still gives a
// total of 5, so future periods are never counted. A range wholly after today or before the start
// has a total of 0 and a null percentage.
TEST_F(StatsTest, ChallengeStatisticsCountPeriodsInTheClippedRange) {
  f.clock.set(Date::ymd(2026, 11, 5));
  challenge("d", "daily", "2026-11-01");
  for (int i : {0, 1, 3}) mark("d", i);
  mark("d", 2, "missed");
  Json s =
      f.ok("stats_challenge", {{"challengeId", "d"}, {"range", range("2026-11-01", "2026-11-05")}});
  EXPECT_EQ(s.dump(), R"({"challengeId":"d","name":"d","done":3,"total":5,"percentage":60.000004,)"
                      R"("currentStreak":1,"maxStreak":2})");
  EXPECT_EQ(f.ok("stats_challenge",
                 {{"challengeId", "d"}, {"range", range("2026-11-01", "2026-11-30")}})["total"],
            5);
  for (const auto& [from, to] :
       {std::pair{"2026-11-06", "2026-11-30"}, std::pair{"2026-10-01", "2026-10-31"}}) {
    Json empty = f.ok("stats_challenge", {{"challengeId", "d"}, {"range", range(from, to)}});
    EXPECT_EQ(empty["total"], 0);
    EXPECT_TRUE(empty["percentage"].is_null());
  }
  // An unknown challenge id is an error whose message names that id.
  EXPECT_EQ(f.error("stats_challenge", {{"challengeId", "x"},
                                        {"range", range("2026-11-01", "2026-11-05")}})["message"],
            "challenge x not found");
}

// A two-day range inside one week of a weekly challenge counts that week once, so the total is 1,
// not 2.
TEST_F(StatsTest, AWeeklyPeriodCountsOnceForAnyOfItsDays) {
  f.clock.set(Date::ymd(2026, 11, 20));
  challenge("w", "weekly", "2026-11-02");
  Json s =
      f.ok("stats_challenge", {{"challengeId", "w"}, {"range", range("2026-11-11", "2026-11-12")}});
  EXPECT_EQ(s["total"], 1);
}

// Each bad range must fail stats_overview, where the range is nested and the error names the
// field, and also stats_heatmap, where the range is the whole argument object. In the first case
// both ends are bad but "from" is reported, so "from" is checked first. A 31st in a 30-day month
// is refused, and an inverted range is charged to "from".
TEST_F(StatsTest, RangeRules) {
  struct Case {
    Json range;
    std::string field;
    std::string message;
  };
  const Case cases[] = {
      {{{"from", "2026-13-01"}, {"to", "x"}},
       "from",
       "La fecha '2026-13-01' no es válida; usa el formato AAAA-MM-DD."},
      {{{"from", "2026-11-01"}, {"to", "2026-11-31"}},
       "to",
       "La fecha '2026-11-31' no es válida; usa el formato AAAA-MM-DD."},
      {{{"from", "2026-11-02"}, {"to", "2026-11-01"}},
       "from",
       "La fecha de inicio no puede ser posterior a la fecha de fin."},
  };
  for (const auto& c : cases) {
    Json e = f.error("stats_overview", {{"range", c.range}});
    EXPECT_EQ(e["message"], c.message);
    EXPECT_EQ(e["details"]["field"], c.field);
    Json h = f.error("stats_heatmap", c.range);
    EXPECT_EQ(h["message"], c.message);
  }
  // A range without "to" is not a validation error; decoding rejects it as a Plain outcome.
  EXPECT_EQ(f.call("stats_overview", {{"range", {{"from", "2026-11-01"}}}}).kind,
            CallOutcome::Kind::Plain);
  // A one-day range yields one heatmap entry, so both ends are inclusive.
  EXPECT_EQ(f.ok("stats_heatmap", range("2026-11-01", "2026-11-01")).size(), 1u);
}

// All three commands must refuse each over-long range the same way, with code "validation" and
// field "to". The third pair is one day longer than the range accepted below.
TEST_F(StatsTest, RangesLongerThanAHundredYearsAreRefused) {
  challenge("d", "daily", "2026-11-01");
  const std::string message = "El rango de fechas no puede superar los 100 años.";
  for (const auto& [from, to] :
       {std::pair{"2000-01-01", "2999-12-31"}, std::pair{"0001-01-01", "9999-12-31"},
        std::pair{"2000-01-01", "2100-01-01"}}) {
    SCOPED_TRACE(std::string(from) + " " + to);
    for (const CallOutcome& out :
         {f.call("stats_heatmap", range(from, to)),
          f.call("stats_overview", {{"range", range(from, to)}}),
          f.call("stats_challenge", {{"challengeId", "d"}, {"range", range(from, to)}})}) {
      // ASSERT skips the field checks for an outcome that did not fail, and the dump is cut to 200
      // characters to keep failure output short.
      ASSERT_EQ(out.kind, CallOutcome::Kind::Error) << out.value.dump().substr(0, 200);
      EXPECT_EQ(out.value["code"], "validation");
      EXPECT_EQ(out.value["message"], message);
      EXPECT_EQ(out.value["details"]["field"], "to");
    }
  }
  // A hundred years of 365.25 days, 36525 days, is the longest range.
  EXPECT_EQ(f.ok("stats_heatmap", range("2000-01-01", "2099-12-31")).size(), 36525u);
  // At the longest accepted range the overview still runs and counts the one daily challenge as
  // active.
  EXPECT_EQ(
      f.ok("stats_overview", {{"range", range("2000-01-01", "2099-12-31")}})["activeChallenges"],
      1);
}

// With no challenges the overview has zero streaks, a null percentage and an empty list. Then "b"
// (3 of 4) and "a" (1 of 2) are active, and "z" is archived. "z" drops out of the overview, but
// stats_challenge still reports its 9 periods. The list is ordered by id, not by creation.
TEST_F(StatsTest, OverviewCoversActiveChallengesById) {
  Json none = f.ok("stats_overview", {{"range", range("2026-11-01", "2026-11-09")}});
  EXPECT_EQ(none.dump(),
            R"({"currentStreak":0,"maxStreak":0,"activeChallenges":0,"percentage":null,)"
            R"("challenges":[]})");

  challenge("b", "daily", "2026-11-06");  // 11-06..11-09: 4 periods
  challenge("a", "daily", "2026-11-08");  // 2 periods
  challenge("z", "daily", "2026-11-01");
  f.ok("set_challenge_archived", {{"id", "z"}, {"archived", true}});
  for (int i : {0, 1, 2}) mark("b", i);
  mark("a", 0);
  Json o = f.ok("stats_overview", {{"range", range("2026-11-01", "2026-11-09")}});
  EXPECT_EQ(o["activeChallenges"], 2);
  // Pooled periods give 4/6 = 66.66667; the mean of the per-challenge rates would be 62.5.
  EXPECT_EQ(o["percentage"].dump(), "66.66667");  // 4 of 6, not the mean of 75 and 50
  ASSERT_EQ(o["challenges"].size(), 2u);
  EXPECT_EQ(o["challenges"][0]["challengeId"], "a");
  EXPECT_EQ(o["challenges"][1]["challengeId"], "b");
  EXPECT_EQ(o["currentStreak"], 3);  // 11-06..11-08; today pending is skipped
  EXPECT_EQ(o["maxStreak"], 3);
  EXPECT_EQ(f.ok("stats_challenge",
                 {{"challengeId", "z"}, {"range", range("2026-11-01", "2026-11-09")}})["total"],
            9);
}

// Weekly buckets run Monday to Sunday with ISO week labels, and the last bucket is the current
// week. The first bucket comes before the challenge, so it is empty with null percentage and
// delta. The second starts on the Thursday start: 4 periods, 2 done, 50.0. Its delta is null
// because the bucket before it has no percentage.
TEST_F(StatsTest, WeeklyAndMonthlySeries) {
  f.clock.set(Date::ymd(2026, 11, 11));  // Wednesday
  challenge("d", "daily", "2026-11-05");
  for (int i : {0, 1, 4, 5}) mark("d", i);  // 11-05, 11-06, 11-09, 11-10
  Json weekly = f.ok("stats_series", {{"granularity", "weekly"}, {"buckets", 3}});
  ASSERT_EQ(weekly.size(), 3u);
  EXPECT_EQ(weekly[0].dump(),
            R"({"label":"2026-W44","start":"2026-10-26","end":"2026-11-01","done":0,"total":0,)"
            R"("percentage":null,"deltaPoints":null})");
  EXPECT_EQ(weekly[1]["label"], "2026-W45");
  EXPECT_EQ(weekly[1]["total"], 4);  // 11-05..11-08
  EXPECT_EQ(weekly[1]["percentage"].dump(), "50.0");
  EXPECT_TRUE(weekly[1]["deltaPoints"].is_null());
  EXPECT_EQ(weekly[2]["start"], "2026-11-09");
  EXPECT_EQ(weekly[2]["end"], "2026-11-15");
  // Only Monday to Wednesday exist so far; Monday and Tuesday are done, giving 2 of 3.
  EXPECT_EQ(weekly[2]["total"], 3);  // up to today only
  EXPECT_EQ(weekly[2]["percentage"].dump(), "66.66667");
  EXPECT_EQ(weekly[2]["deltaPoints"].dump(), "16.666672");  // 66.66667f - 50.0f

  // Ending on the last day of a month, two monthly buckets are that month and the one before. The
  // one before is February of a non-leap year, so it ends on the 28th.
  f.clock.set(Date::ymd(2026, 3, 31));
  Json monthly = f.ok("stats_series", {{"granularity", "monthly"}, {"buckets", 2}});
  EXPECT_EQ(monthly[0]["label"], "2026-02");
  EXPECT_EQ(monthly[0]["start"], "2026-02-01");
  EXPECT_EQ(monthly[0]["end"], "2026-02-28");
  EXPECT_EQ(monthly[1]["label"], "2026-03");
  EXPECT_EQ(monthly[1]["end"], "2026-03-31");

  // The first day of this year falls in ISO week 1 of the same year.
  f.clock.set(Date::ymd(2025, 1, 1));
  EXPECT_EQ(f.ok("stats_series", {{"granularity", "weekly"}, {"buckets", 1}})[0]["label"],
            "2025-W01");

  // 0 and 1001 sit just outside the accepted 1..1000.
  for (int n : {0, 1001}) {
    Json e = f.error("stats_series", {{"granularity", "weekly"}, {"buckets", n}});
    EXPECT_EQ(e["message"], "El número de cubos debe estar entre 1 y 1000.");
    EXPECT_EQ(e["details"]["field"], "buckets");
  }
  // "daily" is not a granularity, so decoding refuses it as a Plain outcome.
  EXPECT_EQ(f.call("stats_series", {{"granularity", "daily"}, {"buckets", 2}}).kind,
            CallOutcome::Kind::Plain);
}

// On day two, "a" gets period 0 done, and "b" gets period 1 done and period 0 missed. Done marks
// count on the day they were made, not on their period's day, and the missed mark counts nothing.
// The task completed at noon UTC adds one, so day two has 3 (level 2) and the other days 0 (level
// 0).
TEST_F(StatsTest, HeatmapCountsDoneMarksByMarkingDayAndTasksByLocalDay) {
  f.clock.set(Date::ymd(2026, 11, 2));
  challenge("a", "daily", "2026-11-01");
  challenge("b", "daily", "2026-11-01");
  mark("a", 0);
  mark("b", 1);
  mark("b", 0, "missed");
  f.ok("create_task", {{"input", {{"id", "t"}, {"title", "t"}, {"priority", "low"}}}});
  f.clock.set_now_utc("2026-11-02T12:00:00Z");
  f.ok("set_task_completed", {{"id", "t"}, {"completed", true}});
  Json h = f.ok("stats_heatmap", {{"from", "2026-11-01"}, {"to", "2026-11-03"}});
  EXPECT_EQ(h.dump(),
            R"([{"date":"2026-11-01","count":0,"level":0},{"date":"2026-11-02","count":3,)"
            R"("level":2},{"date":"2026-11-03","count":0,"level":0}])");
}

}  // namespace
}  // namespace brivel
