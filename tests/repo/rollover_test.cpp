#include "repo/rollover.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "repo/settings.hpp"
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

}  // namespace
}  // namespace brivel
