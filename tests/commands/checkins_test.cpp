/*
 * Checks list_challenge_periods, set_period_status and clear_period_status on challenges built
 * through ChallengeTest's helper. The helpers turn each listed period into a "start..end status"
 * string. They send marks without asserting success, so a test can read either the stored checkin
 * or the error from the returned value. Tests rely on the rollover marking past periods of
 * mark_missed challenges at most once per clock day.
 */
#include <gtest/gtest.h>

#include "support/challenge_test.hpp"
#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;

// Today is Monday 2026-11-09 in the fixture's clock.
class CheckinsTest : public testing::ChallengeTest {
 protected:
  // Merges interval and policy defaults with the lifetime keys (endDate or totalPeriods) before
  // handing off to the base helper. The lifetime keys are applied last, so they could override the
  // defaults.
  void challenge(const std::string& id, const std::string& periodicity, const std::string& start,
                 Json lifetime, const std::string& policy = "keep_pending", int interval = 1) {
    Json in = {{"intervalDays", interval}, {"missedPolicy", policy}};
    in.update(lifetime);
    ChallengeTest::challenge(id, periodicity, start, in);
  }
  // Returns the call's value whatever its outcome, so tests index it for either the stored mark or
  // the error message.
  Json mark(const std::string& id, std::int64_t index, const std::string& status = "done") {
    return f
        .call("set_period_status",
              {{"input", {{"challengeId", id}, {"periodIndex", index}, {"status", status}}}})
        .value;
  }
  std::vector<std::string> periods(const std::string& id) {
    std::vector<std::string> out;
    for (const Json& p : f.ok("list_challenge_periods", {{"id", id}})) {
      out.push_back(p["periodStart"].get<std::string>() + ".." + p["periodEnd"].get<std::string>() +
                    " " + p["status"].get<std::string>());
    }
    return out;
  }
};

TEST_F(CheckinsTest, ListRunsFromTheFirstToTheCurrentPeriod) {
  challenge("today", "daily", "2026-11-09", {{"endDate", "2026-11-15"}});
  challenge("tomorrow", "daily", "2026-11-10", {{"totalPeriods", 3}});
  challenge("ended", "daily", "2026-11-06", {{"endDate", "2026-11-08"}});
  challenge("weekly", "weekly", "2026-10-28", {{"totalPeriods", 10}});
  EXPECT_EQ(periods("today"), std::vector<std::string>{"2026-11-09..2026-11-09 pending"});
  // A challenge starting tomorrow has no period yet, so the list is empty rather than an error.
  EXPECT_TRUE(periods("tomorrow").empty());
  EXPECT_EQ(periods("ended"), (std::vector<std::string>{"2026-11-06..2026-11-06 pending",
                                                        "2026-11-07..2026-11-07 pending",
                                                        "2026-11-08..2026-11-08 pending"}));
  // The weekly challenge starts on a Wednesday, so its first period is cut at Sunday 11-01; later
  // periods run Monday to Sunday, up to the week that holds today.
  EXPECT_EQ(periods("weekly"), (std::vector<std::string>{"2026-10-28..2026-11-01 pending",
                                                         "2026-11-02..2026-11-08 pending",
                                                         "2026-11-09..2026-11-15 pending"}));
  EXPECT_EQ(f.error("list_challenge_periods", {{"id", "x"}})["message"], "challenge x not found");
  EXPECT_EQ(f.app.events().size(), 4u);  // the creations only
}

TEST_F(CheckinsTest, MarkStoresClippedBoundsAndKeepsTheRowOnRemark) {
  challenge("w", "weekly", "2026-11-04", {{"totalPeriods", 3}});
  // On Friday 11-06, period 0 is the clipped Wednesday-to-Sunday week, and markedOn takes the
  // clock's date.
  f.clock.set(Date::ymd(2026, 11, 6));
  Json first = mark("w", 0);
  EXPECT_EQ(first["periodStart"], "2026-11-04");
  EXPECT_EQ(first["periodEnd"], "2026-11-08");
  EXPECT_EQ(first["markedOn"], "2026-11-06");
  EXPECT_EQ(first["status"], "done");

  f.clock.set(Date::ymd(2026, 11, 9), {10, 0, 0});
  Json missed = mark("w", 0, "missed");
  // Re-marking updates the same row: the id stays while status, markedOn and markedAt follow the
  // latest call.
  EXPECT_EQ(missed["id"], first["id"]);
  EXPECT_EQ(missed["status"], "missed");
  EXPECT_EQ(missed["markedOn"], "2026-11-09");
  EXPECT_EQ(missed["markedAt"], "2026-11-09T10:00:00Z");

  f.clock.set(Date::ymd(2026, 11, 9), {10, 5, 0});
  Json again = mark("w", 0);
  EXPECT_EQ(again["id"], first["id"]);
  EXPECT_EQ(again["markedAt"], "2026-11-09T10:05:00Z");
  EXPECT_EQ(periods("w"), (std::vector<std::string>{"2026-11-04..2026-11-08 done",
                                                    "2026-11-09..2026-11-15 pending"}));
}

TEST_F(CheckinsTest, MarkRefusesPeriodsThatDoNotExistOrHaveNotBegun) {
  challenge("d", "daily", "2026-11-09", {{"endDate", "2026-11-15"}});
  // The one-week challenge has periods 0 to 6, so -1, 7 and 100 do not exist; period 1 exists but
  // starts tomorrow, which gets a different message.
  for (std::int64_t index : {-1, 7, 100}) {
    Json e = mark("d", index);
    EXPECT_EQ(e["message"], "El periodo indicado no existe en este reto.") << index;
    EXPECT_EQ(e["details"]["field"], "periodIndex");
  }
  EXPECT_EQ(mark("d", 1)["message"], "El periodo indicado todavía no ha comenzado.");
  EXPECT_EQ(mark("nope", 0)["message"], "challenge nope not found");
  EXPECT_EQ(mark("d", 0)["markedOn"], "2026-11-09");

  CallOutcome pending =
      f.call("set_period_status",
             {{"input", {{"challengeId", "d"}, {"periodIndex", 0}, {"status", "pending"}}}});
  // pending is not a status a mark may set; it fails decoding and comes back as a Plain outcome.
  EXPECT_EQ(pending.kind, CallOutcome::Kind::Plain);
}

TEST_F(CheckinsTest, ClearDeletesAnyMarkAndRefusesAPendingPeriod) {
  challenge("d", "daily", "2026-11-01", {{"totalPeriods", 30}}, "mark_missed");
  // Listing ran the rollover: 0..7 missed.
  EXPECT_EQ(periods("d")[3], "2026-11-04..2026-11-04 missed");
  // A done mark replaces the missed one the rollover wrote.
  EXPECT_EQ(mark("d", 3)["status"], "done");
  f.app.clear_events();
  EXPECT_TRUE(f.ok("clear_period_status", {{"input", {{"challengeId", "d"}, {"periodIndex", 3}}}})
                  .is_null());
  EXPECT_EQ(f.app.events().size(), 1u);
  // Same day: it stays pending; the rollover already ran today.
  EXPECT_EQ(periods("d")[3], "2026-11-04..2026-11-04 pending");
  // Period 8 is today's and holds no mark, so clearing it is not_found and emits nothing.
  Json e = f.error("clear_period_status", {{"input", {{"challengeId", "d"}, {"periodIndex", 8}}}});
  EXPECT_EQ(e.dump(), R"({"code":"not_found","message":"no mark for challenge d period 8"})");
  EXPECT_EQ(f.app.events().size(), 1u);
  // The next day's rollover marks it again.
  f.clock.advance_days(1);
  EXPECT_EQ(periods("d")[3], "2026-11-04..2026-11-04 missed");
}

}  // namespace
}  // namespace brivel
