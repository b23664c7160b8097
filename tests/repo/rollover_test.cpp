#include "repo/rollover.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "repo/settings.hpp"
#include "support/captured_output.hpp"
#include "support/challenge_test.hpp"
#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;

class RolloverTest : public testing::ChallengeTest {
 protected:
  void challenge(const std::string& id, const std::string& periodicity, const std::string& start,
                 Json lifetime, const std::string& policy = "mark_missed") {
    Json in = {{"missedPolicy", policy}};
    in.update(lifetime);
    ChallengeTest::challenge(id, periodicity, start, in);
  }
  RolloverResult run(Date day) {
    return f.state->db.with(
        [&](SQLite::Database& db) { return rollover_if_due(db, day, "2026-11-09T08:15:00Z"); });
  }
  // "id:index:status" for every check-in, in id order.
  std::vector<std::string> marks() {
    return f.state->db.with([](SQLite::Database& db) {
      SQLite::Statement q(db,
                          "SELECT challenge_id || ':' || period_index || ':' || status || ':' || "
                          "marked_on FROM checkins ORDER BY id");
      std::vector<std::string> out;
      while (q.executeStep()) out.push_back(q.getColumn(0).getString());
      return out;
    });
  }
  std::optional<Json> last_rollover() {
    return f.state->db.with(
        [](SQLite::Database& db) { return read_setting_value(db, "last_rollover_on"); });
  }
  const Date today = Date::ymd(2026, 11, 9);  // a Monday
};

TEST_F(RolloverTest, MarksPastPeriodsOnceADayInIdOrder) {
  challenge("b", "daily", "2026-11-06", {{"totalPeriods", 30}});
  challenge("a", "weekly", "2026-10-21", {{"totalPeriods", 30}});  // a Wednesday
  challenge("keep", "daily", "2026-11-06", {{"totalPeriods", 30}}, "keep_pending");
  challenge("later", "daily", "2026-11-09", {{"totalPeriods", 30}});
  challenge("ended", "daily", "2026-11-07", {{"endDate", "2026-11-08"}});
  challenge("archived", "daily", "2026-11-01", {{"totalPeriods", 30}});
  f.ok("set_challenge_archived", {{"id", "archived"}, {"archived", true}});
  f.ok("set_period_status",
       {{"input", {{"challengeId", "b"}, {"periodIndex", 1}, {"status", "done"}}}});

  RolloverResult r = run(today);
  EXPECT_EQ(r.challenges_scanned, 5);  // a, b, keep, later (starts today), ended
  EXPECT_EQ(r.periods_marked, 7);
  EXPECT_EQ(marks(), (std::vector<std::string>{
                         "b:1:done:2026-11-09", "a:0:missed:2026-11-09", "a:1:missed:2026-11-09",
                         "a:2:missed:2026-11-09", "b:0:missed:2026-11-09", "b:2:missed:2026-11-09",
                         "ended:0:missed:2026-11-09", "ended:1:missed:2026-11-09"}));
  EXPECT_EQ(last_rollover(), Json("2026-11-09"));

  RolloverResult again = run(today);
  EXPECT_EQ(again.challenges_scanned, 0);
  EXPECT_EQ(again.periods_marked, 0);
  EXPECT_EQ(marks().size(), 8u);
}

TEST_F(RolloverTest, StoredDateThatIsNotADateIsReplacedButInvalidJsonFails) {
  challenge("d", "daily", "2026-11-06", {{"totalPeriods", 30}});
  auto store = [this](const std::string& text) {
    f.state->db.with([&](SQLite::Database& db) {
      db.exec("INSERT OR REPLACE INTO settings VALUES ('last_rollover_on', '" + text + "', 'x')");
    });
  };
  store(R"("yesterday")");
  EXPECT_EQ(run(today).periods_marked, 3);
  store("20261109");
  EXPECT_EQ(run(today).challenges_scanned, 1);
  EXPECT_EQ(last_rollover(), Json("2026-11-09"));

  store("not json");
  try {
    run(today);
    FAIL();
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().starts_with("invalid JSON for setting last_rollover_on: "));
  }
}

TEST_F(RolloverTest, AFailedRunLeavesNoMarksAndNoDate) {
  challenge("a", "daily", "2026-11-06", {{"totalPeriods", 30}});
  challenge("b", "daily", "2026-11-06", {{"totalPeriods", 30}});
  // A trigger that refuses the fourth insert makes the run fail part-way.
  f.state->db.with([](SQLite::Database& db) {
    db.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON checkins WHEN NEW.challenge_id = 'b' AND "
        "NEW.period_index = 1 BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
  });
  EXPECT_THROW(run(today), AppError);
  EXPECT_TRUE(marks().empty());
  EXPECT_EQ(last_rollover(), std::nullopt);

  f.state->db.with([](SQLite::Database& db) { db.exec("DROP TRIGGER refuse"); });
  EXPECT_EQ(run(today).periods_marked, 6);
}

TEST_F(RolloverTest, WaitsForTheWriteLockOfAnotherConnectionInsteadOfFailing) {
  challenge("d", "daily", "2026-11-01", {{"totalPeriods", 30}});
  f.clock.set(today);
  // Another program writes for a moment while the snapshot's rollover starts.
  SQLite::Database other((f.dir.path() / "brivel.sqlite3").string(), SQLite::OPEN_READWRITE);
  other.exec("BEGIN IMMEDIATE");
  other.exec(
      "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t', 'Otra', "
      "'2026-11-09T08:00:00Z', '2026-11-09T08:00:00Z')");
  std::thread release([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  CallOutcome snapshot = f.call("today_snapshot");
  release.join();
  EXPECT_EQ(snapshot.kind, CallOutcome::Kind::Ok) << snapshot.value.dump();
  EXPECT_EQ(marks().size(), 8u);
  EXPECT_EQ(last_rollover(), Json("2026-11-09"));
}

TEST_F(RolloverTest, AnEarlierClockRunsAgainAndOnlyFillsGaps) {
  challenge("d", "daily", "2026-11-01", {{"totalPeriods", 30}});
  EXPECT_EQ(run(today).periods_marked, 8);
  EXPECT_EQ(run(Date::ymd(2026, 11, 5)).periods_marked, 0);
  EXPECT_EQ(last_rollover(), Json("2026-11-05"));
}

TEST_F(RolloverTest, AClockThatRanAheadLeavesNoMissedMarkOnAPeriodThatHasNotEnded) {
  // "id:index:status" of every check-in, by challenge and period.
  auto statuses = [this] {
    return f.state->db.with([](SQLite::Database& db) {
      SQLite::Statement q(db,
                          "SELECT challenge_id || ':' || period_index || ':' || status FROM "
                          "checkins ORDER BY challenge_id, period_index");
      std::vector<std::string> out;
      while (q.executeStep()) out.push_back(q.getColumn(0).getString());
      return out;
    });
  };
  // What the rollover on `day` alone gives weekly challenge "w" (from Monday 2026-10-05), beside
  // the user's marks: every week before the current one missed, but week 4 (missed by hand) and
  // week 5 (done by hand); and the two weeks of "keep" missed by hand.
  auto settled_by = [](std::int64_t current_week) {
    std::vector<std::string> out{"keep:5:missed", "keep:171:missed"};
    for (std::int64_t i = 0; i < std::max<std::int64_t>(current_week, 6); ++i) {
      out.push_back("w:" + std::to_string(i) + (i == 5 ? ":done" : ":missed"));
    }
    return out;
  };
  struct Case {
    std::string name;
    std::vector<Date> back;  // the dates of the runs after the clock ran ahead
    std::int64_t current_week;
  };
  const Case cases[] = {
      {"straight back", {Date::ymd(2026, 11, 10)}, 5},
      {"back in two steps", {Date::ymd(2028, 6, 1), Date::ymd(2026, 11, 10)}, 5},
      {"back to a later day", {Date::ymd(2026, 12, 1)}, 8},
  };
  for (const Case& c : cases) {
    f.state->db.with([](SQLite::Database& db) {
      db.exec("DELETE FROM challenges; DELETE FROM settings WHERE key = 'last_rollover_on'");
    });
    challenge("w", "weekly", "2026-10-05", {{"totalPeriods", 1000}});
    challenge("keep", "weekly", "2026-10-05", {{"totalPeriods", 1000}}, "keep_pending");
    f.clock.set(Date::ymd(2026, 11, 9));
    mark("w", 4, "missed");  // a week that has ended, missed by hand
    mark("w", 5, "done");
    mark("keep", 5, "missed");  // the current week, missed by hand
    run(Date::ymd(2026, 11, 9));
    // The clock runs ahead for a week; the user marks by it.
    run(Date::ymd(2030, 1, 7));
    run(Date::ymd(2030, 1, 14));
    f.clock.set(Date::ymd(2030, 1, 14));
    mark("keep", 171, "missed");  // the week that was current then: the user's, it stays
    ASSERT_EQ(statuses().size(), 173u) << c.name;

    testing::CapturedOutput output;
    for (Date day : c.back) run(day);
    const std::string log = output.text();
    EXPECT_EQ(statuses(), settled_by(c.current_week)) << c.name;
    EXPECT_EQ(last_rollover(), Json(format_date(c.back.back()))) << c.name;
    EXPECT_NE(log.find("the date went back since the last rollover"), std::string::npos) << log;
    if (c.back.size() == 1) {
      // Weeks 6 to 170, those that have not ended by the day the clock went back to.
      const int removed = c.current_week == 5 ? 165 : 165 - 2;
      EXPECT_NE(log.find("missed_marks_removed=" + std::to_string(removed)), std::string::npos)
          << log;
    }
  }
}

}  // namespace
}  // namespace brivel
