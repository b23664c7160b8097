/*
 * Checks today_snapshot for the clock's day. The snapshot holds the challenges running that day
 * with their period, status and streak, a summary with done and total counts and two global
 * streaks, open tasks in urgency order, and alert counts. TodayTest fixes today on a Thursday and
 * reads fresh snapshots after marking periods with the ChallengeTest helpers. The streak tests
 * show a pending today is skipped, a day counts only when every challenge active on it is done,
 * and days with no challenge neither extend nor break a run.
 */
#include <gtest/gtest.h>

#include "support/challenge_test.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;

// Today is Thursday 2026-11-12 in these tests.
class TodayTest : public testing::ChallengeTest {
 protected:
  // Set in the constructor, so every test body already sees this day.
  TodayTest() { f.clock.set(Date::ymd(2026, 11, 12)); }

  Json snapshot() { return f.ok("today_snapshot"); }
};

TEST_F(TodayTest, EmptyDatabase) {
  EXPECT_EQ(snapshot().dump(),
            R"({"date":"2026-11-12","challenges":[],"summary":{"done":0,"total":0,)"
            R"("currentStreak":0,"globalStreak":0},"tasks":[],"alerts":{"overdueCount":0,)"
            R"("dueTodayCount":0,"pendingTodayCount":0}})");
}

// Only "a" and "b" appear: "tomorrow" has not started, "ended" ended yesterday and "archived" is
// archived. They are ordered by id.
TEST_F(TodayTest, EntriesAreTheChallengesRunningTodayByIdWithTheirStatus) {
  challenge("b", "daily", "2026-11-09");
  challenge("a", "weekly", "2026-11-04");
  challenge("tomorrow", "daily", "2026-11-13");
  challenge("ended", "daily", "2026-11-01", {{"endDate", "2026-11-11"}});
  challenge("archived", "daily", "2026-11-01");
  f.ok("set_challenge_archived", {{"id", "archived"}, {"archived", true}});
  mark("b", 3, "missed");

  Json s = snapshot();
  ASSERT_EQ(s["challenges"].size(), 2u);
  // Weekly "a" started on a Wednesday, and its period 1 is this Monday-to-Sunday week, so period 0
  // was the partial first week.
  EXPECT_EQ(s["challenges"][0].dump(),
            R"({"id":"a","name":"a","description":null,"periodicity":"weekly","intervalDays":1,)"
            R"("periodIndex":1,"periodStart":"2026-11-09","periodEnd":"2026-11-15",)"
            R"("status":"pending","isDone":false,"currentStreak":0,"canMark":true})");
  // Marking today missed still leaves the period markable, and it stays in the pending count.
  const Json& b = s["challenges"][1];
  EXPECT_EQ(b["status"], "missed");
  EXPECT_EQ(b["isDone"], false);
  EXPECT_EQ(b["canMark"], true);
  EXPECT_EQ(b["currentStreak"], 0);
  EXPECT_EQ(s["summary"]["total"], 2);
  EXPECT_EQ(s["summary"]["done"], 0);
  EXPECT_EQ(s["alerts"]["pendingTodayCount"], 2);

  // Marking "a" done sets its streak to 1 and drops the pending count to 1.
  mark("a", 1);
  Json after = snapshot();
  EXPECT_EQ(after["challenges"][0]["isDone"], true);
  EXPECT_EQ(after["challenges"][0]["currentStreak"], 1);
  EXPECT_EQ(after["alerts"]["pendingTodayCount"], 1);
}

TEST_F(TodayTest, CurrentStreakSkipsAPendingTodayAndStopsAtTheFirstGap) {
  // Periods 0..5 = 11-07..11-12: done, done, missed, done, done, pending today.
  challenge("d", "daily", "2026-11-07");
  for (int i : {0, 1, 3, 4}) mark("d", i);
  mark("d", 2, "missed");
  // Counting back: today is pending and skipped, periods 4 and 3 are done, and missed period 2
  // stops the count at 2.
  EXPECT_EQ(snapshot()["challenges"][0]["currentStreak"], 2);
  mark("d", 5);
  EXPECT_EQ(snapshot()["challenges"][0]["currentStreak"], 3);
}

// "d" is done on its three past days, so with today pending both the current and the longest
// streak are 3. Marking today makes the current streak 4.
TEST_F(TodayTest, GlobalStreaksCountPerfectDaysAcrossChallenges) {
  challenge("d", "daily", "2026-11-09");
  for (int i : {0, 1, 2}) mark("d", i);
  Json s = snapshot();
  EXPECT_EQ(s["summary"]["currentStreak"], 3);  // today pending is skipped
  EXPECT_EQ(s["summary"]["globalStreak"], 3);
  mark("d", 3);
  EXPECT_EQ(snapshot()["summary"]["currentStreak"], 4);

  // A second daily challenge not marked yesterday breaks the current streak there.
  challenge("e", "daily", "2026-11-10");
  mark("e", 0);
  EXPECT_EQ(snapshot()["summary"]["currentStreak"], 0);  // today and yesterday both broken
  mark("e", 2);
  s = snapshot();
  EXPECT_EQ(s["summary"]["currentStreak"], 1);  // only today is perfect
  // The longest run comes from the days before yesterday broke it, not from the current run.
  EXPECT_EQ(s["summary"]["globalStreak"], 2);   // 11-09 and 11-10
}

// The unmarked week covers the past days too, so the daily marks alone give 0. Marking the week
// done makes those three days count, giving 3.
TEST_F(TodayTest, AnUnmarkedWeekBreaksItsPastDaysAndGapsAreNeutral) {
  challenge("d", "daily", "2026-11-09");
  challenge("w", "weekly", "2026-11-09");
  for (int i : {0, 1, 2}) mark("d", i);
  EXPECT_EQ(snapshot()["summary"]["currentStreak"], 0);
  mark("w", 0);
  EXPECT_EQ(snapshot()["summary"]["currentStreak"], 3);

  // A challenge that ended before a stretch with no challenge at all: the gap is neutral.
  CommandFixture g;
  g.clock.set(Date::ymd(2026, 11, 12));
  for (const auto& [id, start, end] : {std::tuple{"old", "2026-11-01", "2026-11-03"},
                                       std::tuple{"new", "2026-11-10", "2026-11-30"}}) {
    g.ok("create_challenge", {{"input",
                               {{"id", id},
                                {"name", id},
                                {"periodicity", "daily"},
                                {"intervalDays", 1},
                                {"startDate", start},
                                {"endDate", end},
                                {"missedPolicy", "keep_pending"}}}});
  }
  // "old" is fully done over its three days, and "new" has its two past days done.
  for (auto [id, n] : {std::pair{"old", 3}, std::pair{"new", 2}}) {
    for (int i = 0; i < n; ++i) {
      g.ok("set_period_status",
           {{"input", {{"challengeId", id}, {"periodIndex", i}, {"status", "done"}}}});
    }
  }
  Json s = g.ok("today_snapshot");
  // The days between the two challenges have none active, so the run joins 3 and 2 into 5.
  EXPECT_EQ(s["summary"]["currentStreak"], 5);
  EXPECT_EQ(s["summary"]["globalStreak"], 5);
}

// The completed task is left out. The rest are listed as overdue, due today, then later, and each
// of the first two alert counts is 1.
TEST_F(TodayTest, OpenTasksInOrderWithAlerts) {
  for (const auto& [id, due] : {std::pair{"later", "2026-11-17"}, std::pair{"today", "2026-11-12"},
                                std::pair{"late", "2026-11-10"}, std::pair{"done", "2026-11-01"}}) {
    f.ok("create_task",
         {{"input", {{"id", id}, {"title", id}, {"dueDate", due}, {"priority", "low"}}}});
  }
  f.ok("set_task_completed", {{"id", "done"}, {"completed", true}});
  Json s = snapshot();
  std::vector<std::string> ids;
  for (const Json& t : s["tasks"]) ids.push_back(t["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"late", "today", "later"}));
  EXPECT_EQ(s["tasks"][0]["class"], "overdue");
  EXPECT_EQ(s["tasks"][0]["daysUntilDue"], -2);
  EXPECT_EQ(s["alerts"]["overdueCount"], 1);
  EXPECT_EQ(s["alerts"]["dueTodayCount"], 1);
}

// The snapshot must run the rollover first. "m" uses mark_missed and started two days ago, so
// period 1 (yesterday) becomes missed. Today's period stays pending, and today is stored as
// lastRolloverOn.
TEST_F(TodayTest, RunsTheRolloverFirst) {
  f.ok("create_challenge", {{"input",
                             {{"id", "m"},
                              {"name", "m"},
                              {"periodicity", "daily"},
                              {"intervalDays", 1},
                              {"startDate", "2026-11-10"},
                              {"totalPeriods", 10},
                              {"missedPolicy", "mark_missed"}}}});
  Json s = snapshot();
  EXPECT_EQ(f.ok("get_settings")["lastRolloverOn"], "2026-11-12");
  EXPECT_EQ(f.ok("list_challenge_periods", {{"id", "m"}})[1]["status"], "missed");
  EXPECT_EQ(s["challenges"][0]["status"], "pending");
}

}  // namespace
}  // namespace brivel
