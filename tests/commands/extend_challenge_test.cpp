/*
 * Tests extend_challenge, which lengthens a challenge by raising totalPeriods or moving endDate,
 * whichever kind of lifetime it already has. Success is checked by comparing the whole record with
 * its earlier state, where only the lifetime field and updatedAt may change. Periods are also
 * listed as index, bounds and status, so the old ones can be compared unchanged. Refusals must
 * name the field, leave the stored record as it was and emit nothing. An extension must also keep
 * the rollover's missed marks within what a backup can hold.
 */
#include <gtest/gtest.h>

#include "support/challenge_test.hpp"

namespace brivel {
namespace {

using testing::RecordedEvent;

// Each successful extension is expected to emit exactly this one event.
const RecordedEvent kChanged{"data-changed", Json::parse(R"({"scope":"challenges"})")};

class ExtendChallengeTest : public testing::ChallengeTest {
 protected:
  // Asserts success and returns the updated challenge.
  Json extend(const Json& args) { return f.ok("extend_challenge", args); }

  // "index:start..end:status" of every period listed for `id` up to today.
  std::vector<std::string> periods(const std::string& id) {
    std::vector<std::string> out;
    for (const Json& p : f.ok("list_challenge_periods", {{"id", id}})) {
      out.push_back(std::to_string(p["periodIndex"].get<int>()) + ":" +
                    p["periodStart"].get<std::string>() + ".." + p["periodEnd"].get<std::string>() +
                    ":" + p["status"].get<std::string>());
    }
    return out;
  }
};

TEST_F(ExtendChallengeTest, MorePeriodsOrALaterEndMoveOnlyTheEndAndKeepTheMarks) {
  // Both ended before today (2026-11-09), with marks up to their last period.
  challenge("count", "daily", "2026-10-01", {{"totalPeriods", 10}});
  challenge("dated", "weekly", "2026-09-07", {{"endDate", "2026-09-27"}, {"weeklyTarget", 2}});
  mark("count", 0, "done");
  mark("count", 9, "missed");
  mark("dated", 2, "done");
  const Json count_before = f.ok("get_challenge", {{"id", "count"}});
  const Json dated_before = f.ok("get_challenge", {{"id", "dated"}});
  const std::vector<std::string> count_periods = periods("count");
  ASSERT_EQ(count_periods.size(), 10u);
  f.clock.set_now_utc("2026-11-09T12:00:00Z");
  f.app.clear_events();

  // Extension succeeds even though the challenge has marks, whereas update_challenge refuses that
  // structural change.
  const Json count = extend({{"id", "count"}, {"totalPeriods", 45}});
  EXPECT_EQ(f.app.events(), std::vector{kChanged});
  EXPECT_EQ(count, f.ok("get_challenge", {{"id", "count"}}));
  Json expected = count_before;
  expected["totalPeriods"] = 45;
  expected["updatedAt"] = "2026-11-09T12:00:00Z";
  EXPECT_EQ(count, expected);
  // The ten periods keep their numbers, bounds and marks; the new ones follow them.
  const std::vector<std::string> now = periods("count");
  // Today, 2026-11-09, is 39 days after 2026-10-01, so periods 0 to 39 are listed out of the 45
  // now allowed.
  ASSERT_EQ(now.size(), 40u);  // up to today's, period 39
  EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 10), count_periods);
  EXPECT_EQ(now[10], "10:2026-10-11..2026-10-11:pending");
  mark("count", 10, "done");

  f.app.clear_events();
  // The weekly challenge covered weeks 0 to 2. With its end moved to 11-29, today's week, 63 days
  // after 09-07, is listed as index 9, and week 2 keeps its done mark.
  const Json dated = extend({{"id", "dated"}, {"endDate", "2026-11-29"}});
  EXPECT_EQ(f.app.events(), std::vector{kChanged});
  expected = dated_before;
  expected["endDate"] = "2026-11-29";
  expected["updatedAt"] = "2026-11-09T12:00:00Z";
  EXPECT_EQ(dated, expected);
  const std::vector<std::string> weeks = periods("dated");
  ASSERT_EQ(weeks.size(), 10u);
  EXPECT_EQ(weeks[2], "2:2026-09-21..2026-09-27:done");
  EXPECT_EQ(weeks[9], "9:2026-11-09..2026-11-15:pending");

  // update_challenge still guards the structure of a challenge with marks.
  EXPECT_EQ(
      f.error("update_challenge", {{"id", "count"}, {"input", {{"totalPeriods", 50}}}})["code"],
      "conflict");
}

TEST_F(ExtendChallengeTest, RefusalsNameTheFieldAndChangeNothing) {
  challenge("count", "daily", "2026-11-01", {{"totalPeriods", 30}});
  challenge("dated", "weekly", "2026-10-05", {{"endDate", "2026-12-27"}});
  mark("count", 0);
  mark("dated", 0);
  const Json count_before = f.ok("get_challenge", {{"id", "count"}});
  const Json dated_before = f.ok("get_challenge", {{"id", "dated"}});
  f.app.clear_events();

  // Builds the exact dump of a validation error, so each case compares the whole response, field
  // included.
  auto validation = [](const std::string& field, const std::string& message) {
    return Json({{"code", "validation"}, {"message", message}, {"details", {{"field", field}}}})
        .dump();
  };
  const std::string more = "El nuevo número de periodos debe ser mayor que el actual (30).";
  const std::string later = "La nueva fecha de fin debe ser posterior a la actual (2026-12-27).";
  const std::string to_count =
      "Este reto termina en una fecha: amplíalo con una fecha de fin posterior, no con más "
      "periodos.";
  const std::string to_date =
      "Este reto dura un número de periodos: amplíalo con más periodos, no con una fecha de fin.";
  struct Case {
    std::string name;
    Json args;
    std::string error;
  };
  // Any lifetime no greater than the current one is refused with the same message, 0 included,
  // rather than with the create-time minimum. A request for the other kind of lifetime is refused
  // on the field it gave. Giving both is reported before that mismatch. 2027-02-29 fails because
  // 2027 is not a leap year.
  const Case cases[] = {
      {"as many periods",
       {{"id", "count"}, {"totalPeriods", 30}},
       validation("totalPeriods", more)},
      {"fewer periods", {{"id", "count"}, {"totalPeriods", 29}}, validation("totalPeriods", more)},
      {"no periods", {{"id", "count"}, {"totalPeriods", 0}}, validation("totalPeriods", more)},
      {"more periods than a challenge may have",
       {{"id", "count"}, {"totalPeriods", 100001}},
       validation("totalPeriods",
                  "El número de periodos no puede superar 100000; acorta el reto.")},
      {"an end date for a challenge of periods",
       {{"id", "count"}, {"endDate", "2027-01-01"}},
       validation("endDate", to_date)},
      {"the same end", {{"id", "dated"}, {"endDate", "2026-12-27"}}, validation("endDate", later)},
      {"an earlier end",
       {{"id", "dated"}, {"endDate", "2026-12-26"}},
       validation("endDate", later)},
      {"periods for a challenge with an end date",
       {{"id", "dated"}, {"totalPeriods", 40}},
       validation("totalPeriods", to_count)},
      {"an end that is no date",
       {{"id", "dated"}, {"endDate", "2027-02-29"}},
       validation("endDate", "La fecha '2027-02-29' no es válida; usa el formato AAAA-MM-DD.")},
      {"an end beyond the last date",
       {{"id", "dated"}, {"endDate", "2101-01-01"}},
       validation("endDate", "La fecha debe estar entre 1900-01-01 y 2100-12-31.")},
      {"both",
       {{"id", "dated"}, {"endDate", "2027-01-31"}, {"totalPeriods", 40}},
       validation("endDate", "Indica una fecha de fin o un número de periodos, pero no ambos.")},
      {"neither",
       {{"id", "dated"}},
       validation("endDate", "Debes indicar una fecha de fin o un número de periodos.")},
      {"neither, as nulls",
       {{"id", "dated"}, {"endDate", nullptr}, {"totalPeriods", nullptr}},
       validation("endDate", "Debes indicar una fecha de fin o un número de periodos.")},
      {"an unknown challenge",
       {{"id", "nope"}, {"totalPeriods", 40}},
       R"({"code":"not_found","message":"challenge nope not found"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.error("extend_challenge", c.args).dump(), c.error) << c.name;
  }
  // A totalPeriods sent as a string fails while decoding, giving a Plain outcome whose text names
  // the argument and the command.
  const CallOutcome undecodable =
      f.call("extend_challenge", {{"id", "count"}, {"totalPeriods", "40"}});
  EXPECT_EQ(undecodable.kind, CallOutcome::Kind::Plain);
  EXPECT_EQ(undecodable.plain,
            "invalid type: string \"40\", expected i64 (argument `totalPeriods` of command "
            "`extend_challenge`)");
  // None of the refusals changed either challenge or emitted an event.
  EXPECT_EQ(f.ok("get_challenge", {{"id", "count"}}), count_before);
  EXPECT_EQ(f.ok("get_challenge", {{"id", "dated"}}), dated_before);
  EXPECT_TRUE(f.app.events().empty());
}

TEST_F(ExtendChallengeTest, AnArchivedChallengeIsExtendedAndStaysArchived) {
  challenge("count", "daily", "2026-11-01", {{"totalPeriods", 30}});
  const Json archived = f.ok("set_challenge_archived", {{"id", "count"}, {"archived", true}});
  f.clock.set_now_utc("2026-11-09T12:00:00Z");
  // Extending leaves archivedAt alone, so the challenge stays archived with its first archive
  // time.
  const Json extended = extend({{"id", "count"}, {"totalPeriods", 60}});
  EXPECT_EQ(extended["totalPeriods"], 60);
  EXPECT_EQ(extended["archivedAt"], archived["archivedAt"]);
  EXPECT_EQ(extended["updatedAt"], "2026-11-09T12:00:00Z");
}

TEST_F(ExtendChallengeTest, AnExtensionMustLeaveRoomForTheMarksOfTheRollover) {
  // Four daily mark_missed challenges from the earliest start owe the rollover 46333 marks each
  // on 2026-11-09; the fifth, of one period, may grow by what is left of 200000 and no more.
  auto old = [this](const std::string& id, std::int64_t periods) {
    // Four challenges of 100000 daily periods from 1900-01-01 owe 46333 missed marks each, 185332
    // together, leaving 14668 of the 200000.
    f.ok("create_challenge", {{"input",
                               {{"id", id},
                                {"name", id},
                                {"periodicity", "daily"},
                                {"intervalDays", 1},
                                {"startDate", "1900-01-01"},
                                {"totalPeriods", periods},
                                {"missedPolicy", "mark_missed"}}}});
  };
  for (const char* id : {"a", "b", "c", "d"}) old(id, 100000);
  old("e", 1);
  f.app.clear_events();
  // e's periods all lie in the past, so each one added is one more missed mark. 185332 + 14669 =
  // 200001 is refused without an event, while 14668 reaches exactly 200000 and is accepted.
  EXPECT_EQ(f.error("extend_challenge", {{"id", "e"}, {"totalPeriods", 14669}}).dump(),
            R"({"code":"validation","message":"Con esta ampliación el reto tendría más periodos )"
            R"(pasados marcados como no cumplidos de los que admite una copia de seguridad )"
            R"((200000 marcas). Elige una ampliación menor.","details":{"field":"totalPeriods"}})");
  EXPECT_TRUE(f.app.events().empty());
  EXPECT_EQ(extend({{"id", "e"}, {"totalPeriods", 14668}})["totalPeriods"], 14668);
}

}  // namespace
}  // namespace brivel
