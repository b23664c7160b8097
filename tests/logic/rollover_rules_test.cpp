/*
 * Checks two rollover rules against fixed cases: how many past periods of a challenge would get a
 * missed mark on a given day, and when adding those marks to the existing ones is refused. Each
 * case builds ChallengeFields through the fields helper, and today is always kToday.
 */
#include "logic/rollover_rules.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brivel {
namespace {

const Date kToday = Date::ymd(2026, 11, 9);  // a Monday

// Builds ChallengeFields with a fixed name; an empty end or total is passed as an empty optional,
// so each case sets an end date, a number of periods, or both.
ChallengeFields fields(Periodicity periodicity, std::int64_t interval, std::string start,
                       std::optional<std::string> end, std::optional<std::int64_t> total,
                       MissedPolicy policy = MissedPolicy::MarkMissed) {
  ChallengeFields f;
  f.name = "Reto";
  f.periodicity = periodicity;
  f.interval_days = interval;
  f.start_date = std::move(start);
  f.end_date = std::move(end);
  f.total_periods = total;
  f.missed_policy = policy;
  return f;
}

TEST(RolloverRulesTest, MissedMarksDueAreTheSettledPeriodsWithoutAMark) {
  using P = Periodicity;
  struct Case {
    std::string name;
    ChallengeFields fields;
    bool archived;
    std::vector<std::int64_t> marked;  // indexes of done marks
    std::int64_t due;
  };
  // With today 2026-11-09, a daily challenge from 2026-11-06 has settled periods 0 to 2 and
  // current period 3, so 3 are due; marks at 3 and 7 are not settled, which leaves 2. Three-day
  // periods from 2026-10-01 settle 39 / 3 = 13 periods. From 1900-01-01 there are 46333 settled
  // days. The weekly count of 3 fits weeks that begin on a Monday.
  const Case cases[] = {
      {"daily, three days before today", fields(P::Daily, 1, "2026-11-06", {}, 30), false, {}, 3},
      {"marks below the current period count, later ones do not",
       fields(P::Daily, 1, "2026-11-06", {}, 30),
       false,
       {1, 3, 7},
       2},
      {"every settled period marked",
       fields(P::Daily, 1, "2026-11-06", {}, 30),
       false,
       {0, 1, 2},
       0},
      {"keep_pending writes nothing",
       fields(P::Daily, 1, "2026-11-06", {}, 30, MissedPolicy::KeepPending),
       false,
       {},
       0},
      {"archived writes nothing", fields(P::Daily, 1, "2026-11-06", {}, 30), true, {}, 0},
      {"starting today", fields(P::Daily, 1, "2026-11-09", {}, 30), false, {}, 0},
      {"starting tomorrow", fields(P::Daily, 1, "2026-11-10", {}, 30), false, {}, 0},
      {"weekly from a Wednesday: the weeks before the current one",
       fields(P::Weekly, 1, "2026-10-21", {}, 30),
       false,
       {},
       3},
      {"custom of three days", fields(P::Custom, 3, "2026-10-01", "2026-12-31", {}), false, {}, 13},
      {"ended yesterday: every period",
       fields(P::Daily, 1, "2026-11-07", "2026-11-08", {}),
       false,
       {},
       2},
      {"ended long ago, by its number of periods",
       fields(P::Weekly, 1, "2020-01-06", {}, 52),
       false,
       {0, 51},
       50},
      {"the earliest start, with an end date",
       fields(P::Daily, 1, "1900-01-01", "2100-12-31", {}),
       false,
       {},
       46333},
      {"the earliest start, with the most periods",
       fields(P::Daily, 1, "1900-01-01", {}, 100000),
       false,
       {5},
       46332},
      {"a date that does not parse", fields(P::Daily, 1, "1900-02-30", {}, 10), false, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<PeriodMarks::Mark> marks;
    // Every listed index becomes a Done mark; an empty list leaves every period pending.
    for (std::int64_t i : c.marked) marks.push_back({i, PeriodStatus::Done});
    EXPECT_EQ(missed_marks_due(c.fields, c.archived, kToday, PeriodMarks(marks)), c.due) << c.name;
  }
}

TEST(RolloverRulesTest, RoomForTheRolloverOfAChallengeEnteredByHand) {
  struct Case {
    std::int64_t others;
    std::int64_t due;
    bool refused;
  };
  // The refusal rule these cases fix is that others plus due above 200000 is refused, but a due of
  // 0 passes even when others alone exceed it, as in (250000, 0). The last case, 46333 * 5 =
  // 231665, is above the limit on its own.
  const Case cases[] = {
      {0, 0, false},     {0, 200000, false},   {0, 200001, true},  {199999, 1, false},
      {199999, 2, true}, {200000, 0, false},   {250000, 0, false},  // nothing added
      {250000, 1, true}, {0, 46333 * 5, true},
  };
  for (const Case& c : cases) {
    bool refused = false;
    try {
      check_rollover_room(c.others, c.due);
    } catch (const AppError& e) {
      refused = true;
      // A refusal is a validation error on startDate whose message quotes the due count.
      EXPECT_EQ(
          e.to_json().dump(),
          Json({{"code", "validation"},
                {"message", "Con esta fecha de inicio el reto tendría " + std::to_string(c.due) +
                                " periodos pasados marcados como no cumplidos, y los datos "
                                "superarían el máximo de 200000 marcas que admite una copia "
                                "de seguridad. Elige una fecha de inicio más reciente."},
                {"details", {{"field", "startDate"}}}})
              .dump());
    }
    EXPECT_EQ(refused, c.refused) << c.others << " + " << c.due;
  }
}

}  // namespace
}  // namespace brivel
