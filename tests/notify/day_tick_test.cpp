/*
 * Tests the daily rollover check against a fake application and a real settings table. The fixture
 * sets the clock to 00:00:30 on kToday and writes the stored last rollover date as raw JSON text.
 * run_day_check compares that date with today, writes missed marks, stores the new date and emits
 * day-changed. run_focus_day_check and run_minute_day_check wrap it for focus and for a minute
 * thread.
 */
#include "notify/day_tick.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "repo/settings.hpp"
#include "support/challenge_test.hpp"
#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;
using testing::RecordedEvent;

constexpr Date kToday = Date::ymd(2026, 11, 9);

RecordedEvent day_changed(std::string_view date) { return {"day-changed", Json{{"date", date}}}; }

class DayTickTest : public testing::ChallengeTest {
 protected:
  DayTickTest() { f.clock.set(kToday, {0, 0, 30}); }

  // Daily with mark_missed and 100 periods, so each settled day without a mark becomes a missed
  // mark at rollover.
  void challenge(const std::string& id, const std::string& start) {
    ChallengeTest::challenge(id, "daily", start,
                             {{"missedPolicy", "mark_missed"}, {"totalPeriods", 100}});
  }
  // The value is stored as given, not encoded, so tests can plant text that is not a date or not
  // JSON at all.
  void store_last_rollover(const std::string& raw_value) {
    f.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db,
                          "INSERT INTO settings (key, value, updated_at) VALUES "
                          "('last_rollover_on', ?1, '2026-01-01T00:00:00Z') "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
      q.bind(1, raw_value);
      q.exec();
    });
  }
  std::optional<Json> last_rollover() {
    return f.state->db.with(
        [](SQLite::Database& db) { return read_setting_value(db, "last_rollover_on"); });
  }
  int missed_marks() {
    return f.state->db.with([](SQLite::Database& db) {
      return db.execAndGet("SELECT count(*) FROM checkins WHERE status = 'missed'").getInt();
    });
  }
  DayCheck check() { return run_day_check(f.app, *f.state, f.clock.today(), f.clock.now_utc()); }
};

TEST_F(DayTickTest, ANewDateIsRolledOverAndAnnouncedOnce) {
  store_last_rollover(R"("2026-11-08")");
  EXPECT_EQ(check(), DayCheck::RolledOver);
  EXPECT_EQ(f.app.events(), std::vector{day_changed("2026-11-09")});
  EXPECT_EQ(last_rollover(), Json("2026-11-09"));

  // A second check on the same date finds the stored date equal to today. The minute check returns
  // true, meaning its thread keeps running.
  EXPECT_EQ(check(), DayCheck::NoChange);
  run_focus_day_check(f.app, f.clock);
  EXPECT_TRUE(run_minute_day_check(f.app, f.clock));
  EXPECT_EQ(f.app.events().size(), 1u);

  f.clock.advance_days(1);
  EXPECT_TRUE(run_minute_day_check(f.app, f.clock));
  EXPECT_EQ(f.app.events(), (std::vector{day_changed("2026-11-09"), day_changed("2026-11-10")}));
  run_focus_day_check(f.app, f.clock);
  EXPECT_EQ(f.app.events().size(), 2u);
}

TEST_F(DayTickTest, FocusAfterASleepPastMidnightAnnouncesAtOnce) {
  // After three days without a check, one event for today is emitted, not one per skipped day.
  store_last_rollover(R"("2026-11-06")");
  run_focus_day_check(f.app, f.clock);
  EXPECT_EQ(f.app.events(), std::vector{day_changed("2026-11-09")});
}

TEST_F(DayTickTest, MissedMarksExistAndTheLockIsFreeWhenTheEventGoesOut) {
  challenge("m", "2026-11-06");
  store_last_rollover(R"("2026-11-06")");

  // An application whose listener reads the database as the event arrives.
  class ReadingApp final : public AppHandle {
   public:
    void emit(std::string_view, const Json&) override { on_emit(); }
    bool has_window(std::string_view) const override { return true; }
    std::function<void()> on_emit;
  } app;
  app.manage(f.state);
  std::optional<int> seen;
  // The listener reads through the same database during emit. Seeing 3 shows that the marks for
  // 11-06, 11-07 and 11-08 are written before the event and that the database can be taken again
  // at that moment.
  app.on_emit = [&] { seen = missed_marks(); };

  EXPECT_EQ(run_day_check(app, *f.state, kToday, f.clock.now_utc()), DayCheck::RolledOver);
  EXPECT_EQ(seen, 3);
}

TEST_F(DayTickTest, ADateAnotherCallerRolledOverIsNotAnnounced) {
  store_last_rollover(R"("2026-11-08")");
  // today_snapshot performs the rollover itself and stores the date, so the later check finds
  // nothing to announce.
  f.ok("today_snapshot");
  EXPECT_EQ(last_rollover(), Json("2026-11-09"));
  EXPECT_EQ(check(), DayCheck::NoChange);
  EXPECT_TRUE(f.app.events().empty());
}

TEST_F(DayTickTest, AStoredValueThatIsNoDateCountsAsNoDate) {
  // Wrong types, an impossible day, a missing leading zero and an array all count as no stored
  // date, so the check rolls over.
  const std::string values[] = {
      R"("garbage")", "42", "null", R"("2026-02-30")", R"("2026-11-9")", R"(["2026-11-09"])"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    store_last_rollover(value);
    f.app.clear_events();
    EXPECT_EQ(check(), DayCheck::RolledOver);
    EXPECT_EQ(f.app.events(), std::vector{day_changed("2026-11-09")});
    EXPECT_EQ(last_rollover(), Json("2026-11-09"));
  }
  // No stored value at all.
  f.state->db.with([](SQLite::Database& db) { db.exec("DELETE FROM settings"); });
  f.app.clear_events();
  EXPECT_EQ(check(), DayCheck::RolledOver);
  EXPECT_EQ(f.app.events().size(), 1u);
}

TEST_F(DayTickTest, AnUnreadableSettingFailsTheCheckAndChangesNothing) {
  challenge("m", "2026-11-06");
  // Text that is not JSON fails the check instead of counting as no date. Nothing is written: no
  // event, no missed marks, and the raw value is kept.
  store_last_rollover("{not json");
  f.app.clear_events();
  try {
    check();
    FAIL() << "the check succeeded";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message().rfind("invalid JSON for setting last_rollover_on: ", 0), 0u)
        << e.message();
  }
  EXPECT_THROW(run_focus_day_check(f.app, f.clock), AppError);
  EXPECT_TRUE(run_minute_day_check(f.app, f.clock));  // logged; the thread goes on
  EXPECT_TRUE(f.app.events().empty());
  EXPECT_EQ(missed_marks(), 0);
  const std::string raw = f.state->db.with([](SQLite::Database& db) {
    return db.execAndGet("SELECT value FROM settings WHERE key = 'last_rollover_on'").getString();
  });
  EXPECT_EQ(raw, "{not json");
}

TEST_F(DayTickTest, APoisonedLockFailsEveryCheckAndEmitsNothing) {
  // A throw inside db.with leaves the database unusable. Every later check then fails with the Db
  // code, while the minute check keeps returning true.
  EXPECT_THROW(f.state->db.with([](SQLite::Database&) -> int { throw std::logic_error("bug"); }),
               std::logic_error);
  try {
    check();
    FAIL() << "the check succeeded";
  } catch (const AppError& e) {
    EXPECT_EQ(e.code(), ErrorCode::Db);
    EXPECT_EQ(e.message(), kDatabaseUnavailable);
  }
  EXPECT_TRUE(run_minute_day_check(f.app, f.clock));
  EXPECT_TRUE(run_minute_day_check(f.app, f.clock));
  EXPECT_TRUE(f.app.events().empty());
}

TEST_F(DayTickTest, ARefusedEventDoesNotFailTheCheck) {
  // The date is stored even though the event is refused, so the next check does not retry it.
  f.app.refuse_events = true;
  EXPECT_EQ(check(), DayCheck::RolledOver);
  EXPECT_EQ(last_rollover(), Json("2026-11-09"));
  EXPECT_EQ(check(), DayCheck::NoChange);
}

TEST_F(DayTickTest, WithoutTheStateTheMinuteThreadEndsAndFocusDoesNothing) {
  // Without AppState the minute check returns false so its thread stops, and focus simply returns.
  f.app.unmanage<AppState>();
  EXPECT_FALSE(run_minute_day_check(f.app, f.clock));
  EXPECT_NO_THROW(run_focus_day_check(f.app, f.clock));
  EXPECT_TRUE(f.app.events().empty());
}

}  // namespace
}  // namespace brivel
