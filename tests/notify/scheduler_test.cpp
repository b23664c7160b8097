/*
 * Exercises the daily reminder tick, which checks whether a reminder is due, rolls the day over,
 * counts pending challenges and tasks, shows one notification and records the date. The date is
 * recorded twice: in the stored `last_notified_on` setting and in the in-process ReminderGuard.
 * ReminderTest starts each test at 10:00 local time on kToday with notifications enabled. It
 * drives ticks through the shared command fixture `f`, one FakeNotifier and one guard. Tests that
 * stand for a new process build their own guard and notifier. Several tests write the settings
 * table directly, deleting rows, storing raw values or adding triggers, to reach states the
 * commands would refuse.
 */
#include "notify/scheduler.hpp"

#include <gtest/gtest.h>

#include "repo/settings.hpp"
#include "support/challenge_test.hpp"
#include "support/fake_app.hpp"
#include "support/fake_notifier.hpp"
#include "support/logic_printers.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;
using testing::FakeNotifier;
using testing::ShownNotification;
using Kind = ReminderTick::Kind;

// Every date in these tests is derived from this one; add_days returns an optional, which the
// tests unwrap with value().
constexpr Date kToday = Date::ymd(2026, 11, 9);  // a Monday

// A database with notifications on (unless told otherwise), a fake notifier, the loop's guard.
class ReminderTest : public testing::ChallengeTest {
 protected:
  // At 10:00 the tick is already past the default reminder time, so a tick in any test below is
  // due unless the test moves the clock earlier.
  ReminderTest() {
    f.clock.set(kToday, {10, 0, 0});
    enable(true);
  }

  // Goes through the update_settings command, so the value is validated as a front end's would be.
  // The patch names only notificationsEnabled.
  void enable(bool on) { f.ok("update_settings", {{"patch", {{"notificationsEnabled", on}}}}); }
  // The id doubles as the title. With no due date the dueDate key is left out entirely, which
  // gives an undated task.
  void task(const std::string& id, std::optional<Date> due) {
    Json in = {{"id", id}, {"title", id}, {"priority", "medium"}};
    if (due) in["dueDate"] = format_date(*due);
    f.ok("create_task", {{"input", in}});
  }
  // The policy decides what rollover does with unfinished past periods: keep_pending leaves them
  // pending, while mark_missed turns them into missed check-ins. With 100 periods, a challenge
  // started days ago still has a period today.
  void challenge(const std::string& id, const std::string& start,
                 const std::string& policy = "keep_pending") {
    ChallengeTest::challenge(id, "daily", start, {{"missedPolicy", policy}, {"totalPeriods", 100}});
  }
  // Writes a raw JSON value with a fixed updated_at, bypassing update_settings validation. This is
  // how tests plant a non-date `last_notified_on` or an unreadable reminder time.
  void store(std::string_view key, const Json& value) {
    f.state->db.with(
        [&](SQLite::Database& db) { write_setting(db, key, value, "2026-01-01T00:00:00Z"); });
  }
  // Reads back through get_settings; it is null while no reminder has been recorded.
  Json last_notified_on() { return f.ok("get_settings")["lastNotifiedOn"]; }

  // Uses the fixture's own notifier and guard, so consecutive calls behave like ticks of one
  // running process.
  ReminderTick tick(std::string_view origin = kScheduledTick) {
    return run_reminder_tick(f.app, f.clock, notifier, guard, origin);
  }

  // Collects every shown notification across the test, so counts of shown() are cumulative.
  FakeNotifier notifier;
  // Remembers in memory which dates were already reminded; holds(date) reports it.
  ReminderGuard guard;
};

// One due-today task at 09:00:07 UTC: the first tick sends and records the local date. Later ticks
// that day, even at 23:59:59, are NotDue. On the next day the same task is overdue, so the body
// switches to the overdue wording.
TEST_F(ReminderTest, SendsOnceADayWithTitleAndBodyAndRecordsTheDate) {
  task("hoy", kToday);
  f.clock.set_now_utc("2026-11-09T09:00:07Z");

  EXPECT_EQ(tick(kStartupTick).kind, Kind::Sent);
  EXPECT_EQ(notifier.shown(),
            (std::vector<ShownNotification>{{"Brivel", "Tienes 1 tarea que vence hoy."}}));
  EXPECT_EQ(last_notified_on(), "2026-11-09");
  EXPECT_TRUE(guard.holds(kToday));
  // Reads the row directly, because get_settings does not expose updated_at.
  const std::string updated_at = f.state->db.with([](SQLite::Database& db) {
    return db.execAndGet("SELECT updated_at FROM settings WHERE key = 'last_notified_on'")
        .getString();
  });
  EXPECT_EQ(updated_at, "2026-11-09T09:00:07Z");

  EXPECT_EQ(tick().kind, Kind::NotDue);
  f.clock.set_local_time({23, 59, 59});
  EXPECT_EQ(tick().kind, Kind::NotDue);
  EXPECT_EQ(notifier.shown().size(), 1u);

  // The next date is a new day for the reminder.
  f.clock.set(add_days(kToday, 1).value(), {8, 0, 0});
  EXPECT_EQ(tick().kind, Kind::Sent);
  ASSERT_EQ(notifier.shown().size(), 2u);
  EXPECT_EQ(notifier.shown()[1].body, "Tienes 1 tarea vencida.");
  EXPECT_EQ(last_notified_on(), "2026-11-10");
}

// Each case gets a separate fixture, so its settings, task and clock do not touch `f`. One second
// before the configured minute the tick is NotDue and records nothing; at hh:mm:00 it sends. The
// "00:01" case crosses the midnight-adjacent minute boundary.
TEST_F(ReminderTest, DueAtTheReminderTimeToTheSecondAndNotOneSecondBefore) {
  struct Case {
    std::string reminder_time;
    TimeOfDay before;
    TimeOfDay at;
  };
  const Case cases[] = {
      {"08:00", {7, 59, 59}, {8, 0, 0}},
      {"21:30", {21, 29, 59}, {21, 30, 0}},
      {"00:01", {0, 0, 59}, {0, 1, 0}},
      {"23:59", {23, 58, 59}, {23, 59, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reminder_time);
    // A fresh CommandFixture per case means its clock, database and settings start clean,
    // independent of the test class's own fixture.
    CommandFixture g;
    g.clock.set(kToday, c.before);
    g.ok("update_settings",
         {{"patch", {{"notificationsEnabled", true}, {"reminderTime", c.reminder_time}}}});
    g.ok(
        "create_task",
        {{"input", {{"id", "t"}, {"title", "t"}, {"priority", "low"}, {"dueDate", "2026-11-09"}}}});
    FakeNotifier n;
    ReminderGuard own_guard;
    EXPECT_EQ(run_reminder_tick(g.app, g.clock, n, own_guard, kScheduledTick).kind, Kind::NotDue);
    EXPECT_TRUE(n.shown().empty());
    // A NotDue tick must leave the stored date untouched, not write an empty one.
    EXPECT_EQ(g.ok("get_settings")["lastNotifiedOn"], nullptr);

    g.clock.set_local_time(c.at);
    EXPECT_EQ(run_reminder_tick(g.app, g.clock, n, own_guard, kScheduledTick).kind, Kind::Sent);
    EXPECT_EQ(n.shown().size(), 1u);
  }
}

// A due-today task is pending throughout, so the only thing that varies is the rule in each case.
// Disabled notifications or a stored date equal to today give NotDue even with a fresh guard. A
// stored yesterday or a stored value that does not parse as a date counts as not yet sent.
TEST_F(ReminderTest, NotDueWhileARuleFailsEvenWithSomethingPending) {
  task("hoy", kToday);
  struct Case {
    std::string name;
    bool enabled;
    Json last_notified_on;
    Kind expected;
  };
  const Case cases[] = {
      {"notifications off", false, nullptr, Kind::NotDue},
      {"already sent today (a restart)", true, "2026-11-09", Kind::NotDue},
      {"sent yesterday", true, "2026-11-08", Kind::Sent},
      {"a stored date that is not a date", true, "hoy", Kind::Sent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets the switch explicitly, since the previous case's setting would otherwise
    // carry over.
    enable(c.enabled);
    // The row is deleted before each case, so cases with a null date really have none stored
    // rather than the previous case's date.
    f.state->db.with([](SQLite::Database& db) {
      db.exec("DELETE FROM settings WHERE key = 'last_notified_on'");
    });
    if (!c.last_notified_on.is_null()) store(settings_key::kLastNotifiedOn, c.last_notified_on);
    // A fresh guard per case means only the stored state can block the send, which is what a
    // restart looks like.
    ReminderGuard fresh;
    FakeNotifier n;
    EXPECT_EQ(run_reminder_tick(f.app, f.clock, n, fresh, kScheduledTick).kind, c.expected);
    EXPECT_EQ(n.shown().size(), c.expected == Kind::Sent ? 1u : 0u);
  }
}

// A task due in three days and an undated one do not count as pending, so the 08:00 tick is
// NotDue. It records nothing and does not arm the guard. That is why a task created at 15:00 is
// still reminded at 15:00:30 the same day.
TEST_F(ReminderTest, NothingPendingSendsNothingRecordsNothingAndALaterTaskIsReminded) {
  task("later", add_days(kToday, 3));
  task("undated", std::nullopt);
  f.clock.set_local_time({8, 0, 0});
  EXPECT_EQ(tick(kStartupTick).kind, Kind::NotDue);
  EXPECT_TRUE(notifier.shown().empty());
  EXPECT_EQ(last_notified_on(), nullptr);
  EXPECT_FALSE(guard.holds(kToday));

  f.clock.set_local_time({15, 0, 0});
  task("hoy", kToday);
  f.clock.set_local_time({15, 0, 30});
  EXPECT_EQ(tick().kind, Kind::Sent);
  EXPECT_EQ(notifier.shown(),
            (std::vector<ShownNotification>{{"Brivel", "Tienes 1 tarea que vence hoy."}}));
  EXPECT_EQ(last_notified_on(), "2026-11-09");
}

// Worked count on Monday 11-09. Challenges "a" and "b" have a pending period today. Challenge
// "done" started 11-01, so period 8 is 11-09 and is marked done. Challenge "future" has not
// started. Of the tasks, "overdue" (11-05) is overdue, "overdue-done" is completed, and the three
// due in one or two days are soon. A task three days out is not counted. The result is 2
// challenges, 1 overdue task and 3 soon tasks, in the wording below.
TEST_F(ReminderTest, CountsPendingChallengesAndTasksByClassOnly) {
  challenge("a", "2026-11-01");
  challenge("b", "2026-11-05");
  challenge("done", "2026-11-01");
  challenge("future", "2026-11-20");
  f.ok("set_period_status",
       {{"input", {{"challengeId", "done"}, {"periodIndex", 8}, {"status", "done"}}}});
  task("overdue", add_days(kToday, -4));
  task("overdue-done", add_days(kToday, -1));
  f.ok("set_task_completed", {{"id", "overdue-done"}, {"completed", true}});
  task("soon-1", add_days(kToday, 1));
  task("soon-2", add_days(kToday, 2));
  task("soon-3", add_days(kToday, 2));
  task("later", add_days(kToday, 3));

  EXPECT_EQ(tick().kind, Kind::Sent);
  ASSERT_EQ(notifier.shown().size(), 1u);
  EXPECT_EQ(notifier.shown()[0].body,
            "Tienes 2 retos pendientes, 1 tarea vencida y 3 tareas que vencen pronto.");
}

// The last rollover was 11-06, so this tick first marks the periods of 11-06, 11-07 and 11-08
// missed and stores 11-09 as the rollover date. Only then does it count, leaving today's single
// period as the one pending challenge.
TEST_F(ReminderTest, TheDayIsRolledOverBeforeCounting) {
  challenge("m", "2026-11-06", "mark_missed");
  store(settings_key::kLastRolloverOn, "2026-11-06");

  EXPECT_EQ(tick().kind, Kind::Sent);
  EXPECT_EQ(notifier.shown().at(0).body, "Tienes 1 reto pendiente.");
  EXPECT_EQ(f.ok("get_settings")["lastRolloverOn"], "2026-11-09");
  const int missed = f.state->db.with([](SQLite::Database& db) {
    return db.execAndGet("SELECT count(*) FROM checkins WHERE status = 'missed'").getInt();
  });
  EXPECT_EQ(missed, 3);  // the periods of 11-06, 11-07 and 11-08
}

// With notifications off the tick returns before rolling over, so the stale rollover date is left
// for whatever else rolls the day.
TEST_F(ReminderTest, NotDueTicksLeaveTheDayToOthers) {
  challenge("m", "2026-11-06", "mark_missed");
  store(settings_key::kLastRolloverOn, "2026-11-06");
  enable(false);
  EXPECT_EQ(tick().kind, Kind::NotDue);
  EXPECT_EQ(f.ok("get_settings")["lastRolloverOn"], "2026-11-06");
}

// Each stored value, including the number 930 and null, must read as 08:00. The tick is NotDue at
// 07:59:59 and sends at 08:00:00. Each case first clears the stored date and uses a fresh guard,
// so the previous case's send cannot block it.
TEST_F(ReminderTest, AnUnreadableReminderTimeBehavesAsEightOClock) {
  task("hoy", kToday);
  const Json stored[] = {"25:00", "12:60", "8h", "", "ab:cd", "08:00:00", " 9:00", 930, nullptr};
  for (const Json& value : stored) {
    SCOPED_TRACE(value.dump());
    store(settings_key::kReminderTime, value);
    f.state->db.with([](SQLite::Database& db) {
      db.exec("DELETE FROM settings WHERE key = 'last_notified_on'");
    });
    ReminderGuard fresh;
    FakeNotifier n;
    f.clock.set_local_time({7, 59, 59});
    EXPECT_EQ(run_reminder_tick(f.app, f.clock, n, fresh, kScheduledTick).kind, Kind::NotDue);
    f.clock.set_local_time({8, 0, 0});
    EXPECT_EQ(run_reminder_tick(f.app, f.clock, n, fresh, kScheduledTick).kind, Kind::Sent);
  }
}

// Accepts one or two digits on each side of a single colon, with an hour from 0 to 23 and a minute
// from 0 to 59; "07:3" reads as 07:03. Three-digit parts, a missing colon, seconds, a sign,
// surrounding spaces and out-of-range values all fall back to 08:00:00. Seconds are always zero.
TEST(ReminderTimeTest, ReadsHoursAndMinutesOrFallsBackToEight) {
  struct Case {
    std::string text;
    TimeOfDay time;
  };
  const Case cases[] = {
      {"08:00", {8, 0, 0}},  {"8:05", {8, 5, 0}},     {"00:00", {0, 0, 0}}, {"23:59", {23, 59, 0}},
      {"07:3", {7, 3, 0}},   {"24:00", {8, 0, 0}},    {"12:60", {8, 0, 0}}, {"123:00", {8, 0, 0}},
      {"12:000", {8, 0, 0}}, {"1200", {8, 0, 0}},     {":", {8, 0, 0}},     {"", {8, 0, 0}},
      {"-1:00", {8, 0, 0}},  {"09:00:00", {8, 0, 0}}, {"9:0 ", {8, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(reminder_time_of_day(c.text), c.time) << c.text;
}

// Triggers make every write of the `last_notified_on` row abort. The tick still reports Sent but
// cannot store the date, so only the guard keeps later ticks in the same process from sending
// again.
TEST_F(ReminderTest, TheGuardStopsASecondReminderWhenTheDateCannotBeStored) {
  task("hoy", kToday);
  f.state->db.with([](SQLite::Database& db) {
    // Both statements are blocked, because recording may insert a new row or update an existing
    // one.
    for (const char* when : {"INSERT", "UPDATE"}) {
      db.exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
              " ON settings WHEN NEW.key = 'last_notified_on' "
              "BEGIN SELECT RAISE(ABORT, 'settings are read-only'); END");
    }
  });

  EXPECT_EQ(tick(kStartupTick).kind, Kind::Sent);
  EXPECT_EQ(last_notified_on(), nullptr);
  EXPECT_TRUE(guard.holds(kToday));
  EXPECT_EQ(tick().kind, Kind::NotDue);
  EXPECT_EQ(tick().kind, Kind::NotDue);
  EXPECT_EQ(notifier.shown().size(), 1u);

  // Only the guard stood in the way: a new process (a fresh guard) reminds again.
  ReminderGuard restarted;
  EXPECT_EQ(run_reminder_tick(f.app, f.clock, notifier, restarted, kStartupTick).kind, Kind::Sent);
  EXPECT_EQ(notifier.shown().size(), 2u);
}

// The clock went 11-10, 11-09, then 11-10 again, and the reminder went out three times in two
// days: the guard and `last_notified_on` each remembered one date only.
TEST_F(ReminderTest, AtMostOneReminderPerDateWhateverTheClockDoes) {
  // Trace: 11-10 sends, then the clock goes back to 11-09, which also sends. Repeating either date
  // is NotDue, with the same guard or after a restart, because both dates are remembered.
  // 2030-01-01 after a restart sends, yet 11-10 after another restart is still refused, because
  // the stored list still holds it. The far date again is refused by the guard, and 11-11 after a
  // restart sends.
  task("hoy", kToday);
  const Date next = add_days(kToday, 1).value();
  const Date far = Date::ymd(2030, 1, 1);
  struct Step {
    Date day;
    bool restart;  // a new process: a fresh guard, only what is stored remains
    Kind expected;
  };
  const Step steps[] = {
      {next, false, Kind::Sent},   {kToday, false, Kind::Sent},
      {next, false, Kind::NotDue}, {kToday, false, Kind::NotDue},
      {next, true, Kind::NotDue},  {kToday, true, Kind::NotDue},
      {far, true, Kind::Sent},     {next, true, Kind::NotDue},
      {far, false, Kind::NotDue},  {add_days(next, 1).value(), true, Kind::Sent},
  };
  // Held in an optional so emplace can replace it with a fresh guard in place, standing for a new
  // process.
  std::optional<ReminderGuard> process;
  process.emplace();
  int sent = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(format_date(step.day) + (step.restart ? " after a restart" : ""));
    if (step.restart) process.emplace();
    f.clock.set(step.day, {10, 0, 0});
    EXPECT_EQ(run_reminder_tick(f.app, f.clock, notifier, *process, kScheduledTick).kind,
              step.expected);
    // Whatever the stored list holds, get_settings reports the date of the latest send.
    if (step.expected == Kind::Sent) EXPECT_EQ(last_notified_on(), format_date(step.day));
    sent += step.expected == Kind::Sent ? 1 : 0;
  }
  // The total shown equals the number of Sent steps, so no NotDue step showed anything.
  EXPECT_EQ(notifier.shown().size(), static_cast<std::size_t>(sent));
}

// Parsing splits on whitespace, keeps the order and skips tokens that are not real dates, here "x"
// and 2026-02-30. Recording a date already present moves it to the end instead of repeating it.
// With 40 dates plus one new one, the front is kToday+10, so the list keeps 31: the last 30 of the
// 40 and the new date.
TEST(ReminderDatesTest, TheLatestDatesAreKeptInTheOrderSent) {
  EXPECT_EQ(parse_reminder_dates("2026-11-10 x 2026-02-30  2026-11-09"),
            (std::vector<Date>{Date::ymd(2026, 11, 10), Date::ymd(2026, 11, 9)}));
  EXPECT_TRUE(parse_reminder_dates("").empty());
  const std::vector<Date> dates = parse_reminder_dates("2026-11-09 2026-11-10");
  EXPECT_EQ(record_reminder_date(dates, Date::ymd(2026, 11, 9)), "2026-11-10 2026-11-09");
  std::vector<Date> many;
  for (int i = 0; i < 40; ++i) many.push_back(add_days(kToday, i).value());
  const std::vector<Date> kept =
      parse_reminder_dates(record_reminder_date(many, Date::ymd(2030, 1, 1)));
  ASSERT_EQ(kept.size(), kStoredReminderDates);
  EXPECT_EQ(kept.front(), add_days(kToday, 10).value());
  EXPECT_EQ(kept.back(), Date::ymd(2030, 1, 1));
}

// A notifier error yields Failed with the notifier's text after a Spanish prefix. Nothing is
// stored and the guard is not armed, so every later tick tries again. Once the notifier works, the
// next tick sends and records today.
TEST_F(ReminderTest, AFailedSendRecordsNothingAndTheNextTickTriesAgain) {
  task("hoy", kToday);
  notifier.fail_with("org.freedesktop.DBus.Error.ServiceUnknown: no daemon");
  const ReminderTick failed = tick(kStartupTick);
  EXPECT_EQ(failed.kind, Kind::Failed);
  EXPECT_EQ(failed.error,
            "no se pudo enviar la notificación: org.freedesktop.DBus.Error.ServiceUnknown: no "
            "daemon");
  EXPECT_EQ(last_notified_on(), nullptr);
  EXPECT_FALSE(guard.holds(kToday));
  EXPECT_EQ(tick().kind, Kind::Failed);

  notifier.fail_with(std::nullopt);
  EXPECT_EQ(tick().kind, Kind::Sent);
  // Failed attempts are not counted as shown, so the single entry is the successful send.
  EXPECT_EQ(notifier.shown().size(), 1u);
  EXPECT_EQ(last_notified_on(), "2026-11-09");
}

// An exception inside db.with propagates to the caller. Afterwards the tick reports Failed with
// kDatabaseUnavailable and notifies nobody. Once AppState is no longer managed, the tick reports
// StateGone instead.
TEST_F(ReminderTest, APoisonedLockFailsTheTickAndAMissingStateEndsTheLoop) {
  task("hoy", kToday);
  EXPECT_THROW(f.state->db.with([](SQLite::Database&) -> int { throw std::logic_error("bug"); }),
               std::logic_error);
  const ReminderTick failed = tick();
  EXPECT_EQ(failed.kind, Kind::Failed);
  EXPECT_EQ(failed.error, kDatabaseUnavailable);
  EXPECT_TRUE(notifier.shown().empty());

  f.app.unmanage<AppState>();
  EXPECT_EQ(tick().kind, Kind::StateGone);
  EXPECT_TRUE(notifier.shown().empty());
}

}  // namespace
}  // namespace brivel
