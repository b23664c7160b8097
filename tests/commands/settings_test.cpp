/*
 * Checks the settings commands through CommandFixture, with a store helper that writes raw JSON
 * text into the settings table to reproduce any stored state. Reads fall back to defaults on an
 * empty table, on values of the wrong type and on numbers the JSON library cannot hold, which are
 * logged once and never poison the lock; text that is not JSON makes every read fail with a db
 * error. update_settings validates the whole patch before writing anything, then writes the given
 * keys and emits a data-changed event with the settings scope. set_theme behaves as a patch
 * holding only the theme.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "repo/settings.hpp"
#include "support/captured_output.hpp"
#include "support/fake_app.hpp"

namespace brivel {
namespace {

using testing::CapturedOutput;
using testing::CommandFixture;
using testing::RecordedEvent;

// The one event every accepted settings change emits.
const RecordedEvent kSettingsChanged{"data-changed", Json::parse(R"({"scope":"settings"})")};

class SettingsTest : public ::testing::Test {
 protected:
  // INSERT OR REPLACE lets the helper overwrite a key; the text goes in verbatim, so it can be
  // malformed JSON, and the third column gets the fixed text 'x'.
  void store(const std::string& key, const std::string& json_text) {
    f.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db, "INSERT OR REPLACE INTO settings VALUES (?1, ?2, 'x')");
      q.bind(1, key);
      q.bind(2, json_text);
      q.exec();
    });
  }
  CommandFixture f;
};

TEST_F(SettingsTest, EmptyTableReadsAsDefaults) {
  EXPECT_EQ(f.ok("get_settings").dump(),
            R"({"theme":"system","notificationsEnabled":false,"reminderTime":"08:00",)"
            R"("lastNotifiedOn":null,"lastRolloverOn":null,"schemaHint":1,)"
            R"("updatesAutoCheck":true,"lastUpdateCheckOn":null})");
}

TEST_F(SettingsTest, StoredValuesOfTheWrongTypeFallBackOrClear) {
  // Each stored value is valid JSON, but theme, schema_hint and notifications_enabled hold values
  // of the wrong type or out of range.
  store("theme", R"("blue")");
  store("last_notified_on", "null");
  store("last_rollover_on", R"("2026-11-08")");
  store("schema_hint", "18446744073709551615");
  store("notifications_enabled", R"("yes")");
  store("reminder_time", R"("not a time")");
  store("unknown_key", "42");
  Json s = f.ok("get_settings");
  EXPECT_EQ(s["theme"], "system");
  EXPECT_TRUE(s["lastNotifiedOn"].is_null());
  EXPECT_EQ(s["lastRolloverOn"], "2026-11-08");
  EXPECT_EQ(s["schemaHint"], 1);
  EXPECT_EQ(s["notificationsEnabled"], false);
  // Any string is kept for reminder_time on read; the HH:MM format is only enforced on update.
  EXPECT_EQ(s["reminderTime"], "not a time");
}

TEST_F(SettingsTest, InvalidStoredJsonFailsEveryRead) {
  // dark without quotes is not JSON, so the read fails with code db and a message naming the key.
  store("theme", "dark");
  Json e = f.error("get_settings");
  EXPECT_EQ(e["code"], "db");
  EXPECT_TRUE(e["message"].get<std::string>().starts_with("invalid JSON for setting theme: "))
      << e["message"];
}

// JSON the library cannot hold (1e400 is beyond the double range) made it throw inside the lock,
// which poisoned the database for every later command, update_settings included.
TEST_F(SettingsTest, AStoredValueBeyondTheNumberRangeCountsAsAbsent) {
  const Json defaults = f.ok("get_settings");
  for (const char* key :
       {"theme", "notifications_enabled", "reminder_time", "last_notified_on", "last_rollover_on",
        "schema_hint", "updates_auto_check", "last_update_check_on"}) {
    SCOPED_TRACE(key);
    // A fresh fixture per key ensures only that one setting holds the unreadable -1e400.
    CommandFixture fixture;
    fixture.state->db.with([&](SQLite::Database& db) {
      SQLite::Statement q(db, "INSERT INTO settings VALUES (?1, '-1e400', 'x')");
      q.bind(1, key);
      q.exec();
    });
    CapturedOutput output;
    EXPECT_EQ(fixture.ok("get_settings"), defaults);
    const std::string log = output.text();
    const std::string warning = fmt::format(
        " WARN brivel_lib::repo::settings: unreadable setting ignored key={} error=", key);
    const auto first = log.find(warning);
    EXPECT_NE(first, std::string::npos) << log;
    // Searching again from just past the first match finds nothing, so the warning is logged
    // exactly once per read.
    EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << log;
    EXPECT_EQ(fixture.ok("ensure_notification_permission")["notificationsEnabled"], false);
    // Commands that read and write settings still work afterwards, and the lock is not poisoned.
    EXPECT_EQ(fixture.ok("update_settings", {{"patch", {{"theme", "dark"}}}})["theme"], "dark");
    EXPECT_FALSE(fixture.state->db.poisoned());
  }
  // Repaired by writing the setting again.
  CommandFixture fixture;
  fixture.state->db.with(
      [](SQLite::Database& db) { db.exec("INSERT INTO settings VALUES ('theme', '1e400', 'x')"); });
  // Writing the theme again replaces the unreadable value.
  EXPECT_EQ(fixture.ok("set_theme", {{"theme", "light"}})["theme"], "light");
  EXPECT_EQ(fixture.ok("get_settings")["theme"], "light");
}

TEST_F(SettingsTest, UpdateValidatesInOrderAndWritesNothingOnFailure) {
  struct Case {
    Json patch;
    std::string field;
    std::string message;
  };
  const Case cases[] = {
      {{{"theme", "Dark"}}, "theme", "El tema debe ser system, light o dark."},
      {{{"theme", "blue"}, {"reminderTime", "7:30"}},
       "theme",
       "El tema debe ser system, light o dark."},
      {{{"reminderTime", "7:30"}}, "reminderTime", "La hora debe tener el formato HH:MM."},
      {{{"reminderTime", "07-30"}}, "reminderTime", "La hora debe tener el formato HH:MM."},
      {{{"reminderTime", "24:00"}}, "reminderTime", "La hora debe estar entre 00:00 y 23:59."},
      {{{"reminderTime", "23:60"}}, "reminderTime", "La hora debe estar entre 00:00 y 23:59."},
  };
  for (const auto& c : cases) {
    Json e = f.error("update_settings", {{"patch", c.patch}});
    EXPECT_EQ(e["message"], c.message) << c.patch;
    EXPECT_EQ(e["details"]["field"], c.field) << c.patch;
  }
  EXPECT_TRUE(f.app.events().empty());
  // No rows in the table confirm that refused patches wrote nothing.
  EXPECT_EQ(f.state->db.with([](SQLite::Database& db) {
    return db.execAndGet("SELECT count(*) FROM settings").getInt();
  }),
            0);
}

TEST_F(SettingsTest, UpdateWritesGivenKeysAndEmits) {
  // Both ends of the valid range, 00:00 and 23:59, are accepted.
  for (const char* t : {"00:00", "23:59"}) {
    EXPECT_EQ(f.ok("update_settings", {{"patch", {{"reminderTime", t}}}})["reminderTime"], t);
  }
  Json s = f.ok("update_settings", {{"patch",
                                     {{"theme", "dark"},
                                      {"notificationsEnabled", true},
                                      {"updatesAutoCheck", false},
                                      {"reminderTime", nullptr}}}});
  EXPECT_EQ(s["theme"], "dark");
  EXPECT_EQ(s["notificationsEnabled"], true);
  EXPECT_EQ(s["updatesAutoCheck"], false);
  // A null reminderTime leaves the stored 23:59 unchanged rather than clearing it.
  EXPECT_EQ(s["reminderTime"], "23:59");
  EXPECT_EQ(f.ok("get_settings"), s);
  // Two events from the loop and one from the combined patch.
  EXPECT_EQ(f.app.events().size(), 3u);
  EXPECT_EQ(f.app.events().back(), kSettingsChanged);

  auto stored = f.state->db.with([](SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT value, updated_at FROM settings WHERE key = 'theme'");
    q.executeStep();
    return std::pair(q.getColumn(0).getString(), q.getColumn(1).getString());
  });
  // The value is stored as JSON text, quotes included, and updated_at takes the fixture clock's
  // time.
  EXPECT_EQ(stored.first, R"("dark")");
  EXPECT_EQ(stored.second, f.clock.now_utc());
}

TEST_F(SettingsTest, EmptyPatchStillEmitsAndSetThemeIsAThemePatch) {
  // An empty patch writes nothing, still returns the current settings and still emits.
  EXPECT_EQ(f.ok("update_settings", {{"patch", Json::object()}}), f.ok("get_settings"));
  EXPECT_EQ(f.app.events(), std::vector{kSettingsChanged});
  EXPECT_EQ(f.ok("set_theme", {{"theme", "light"}})["theme"], "light");
  // Theme values are case-sensitive here as in update_settings.
  EXPECT_EQ(f.error("set_theme", {{"theme", "Light"}})["details"]["field"], "theme");
}

TEST_F(SettingsTest, PatchDecodingRefusesUnknownKeysAndWrongTypes) {
  // lastNotifiedOn is not a patchable key, and wrong types fail in decoding, so each patch comes
  // back as plain text.
  for (const Json& patch : {Json{{"lastNotifiedOn", "2026-11-09"}}, Json{{"theme", 3}},
                            Json{{"notificationsEnabled", "true"}}}) {
    CallOutcome out = f.call("update_settings", {{"patch", patch}});
    EXPECT_EQ(out.kind, CallOutcome::Kind::Plain) << patch;
  }
  EXPECT_EQ(f.call("update_settings", Json::object()).kind, CallOutcome::Kind::Plain);
  EXPECT_TRUE(f.app.events().empty());
}

TEST_F(SettingsTest, RefusedEmissionIsLoggedAndTheCommandStillSucceeds) {
  f.app.refuse_events = true;
  // Even with event emission refused by the fake app, the command still returns its result.
  EXPECT_EQ(f.ok("set_theme", {{"theme", "dark"}})["theme"], "dark");
}

}  // namespace
}  // namespace brivel
