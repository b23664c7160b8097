/*
 * Tests ensure_notification_permission, which reports the permission of the app's Notifier
 * together with the stored notificationsEnabled setting. Unless the test manages one, the
 * fixture's app yields a notifier that reports granted; a FakeNotifier managed on the app takes
 * its place. The command is registered as RunsOn::Main, writes no setting and emits no event. It
 * turns database or setting failures into a db error.
 */
#include "commands/notifications.hpp"

#include <gtest/gtest.h>

#include "support/fake_app.hpp"
#include "support/fake_notifier.hpp"

namespace brivel {
namespace {

using testing::CommandFixture;
using testing::FakeNotifier;

TEST(NotificationPermissionTest, TheDesktopServiceIsGrantedWithTheStoredSetting) {
  CommandFixture f;
  // A fresh database reports notificationsEnabled false, and a later update_settings is read back.
  EXPECT_EQ(f.ok("ensure_notification_permission").dump(),
            R"({"status":"granted","notificationsEnabled":false})");
  f.ok("update_settings", {{"patch", {{"notificationsEnabled", true}}}});
  f.app.clear_events();
  EXPECT_EQ(f.ok("ensure_notification_permission").dump(),
            R"({"status":"granted","notificationsEnabled":true})");
  EXPECT_TRUE(f.app.events().empty());
  EXPECT_EQ(find_command("ensure_notification_permission")->runs_on, RunsOn::Main);
}

TEST(NotificationPermissionTest, StatusIsWhatTheRegisteredNotifierReports) {
  struct Case {
    NotificationPermission permission;
    std::string word;
    std::string log_word;
  };
  const Case cases[] = {
      {NotificationPermission::Granted, "granted", "Granted"},
      {NotificationPermission::Denied, "denied", "Denied"},
      {NotificationPermission::Unsupported, "unsupported", "Unsupported"},
      {NotificationPermission::Unknown, "unknown", "Unknown"},
  };
  for (const Case& c : cases) {
    CommandFixture f;
    f.app.manage<Notifier>(std::make_shared<FakeNotifier>(c.permission));
    // The status is the lowercase permission word, while variant_name gives the capitalised name.
    EXPECT_EQ(f.ok("ensure_notification_permission")["status"], c.word);
    EXPECT_EQ(variant_name(c.permission), c.log_word);
  }
}

TEST(NotificationPermissionTest, NeverChangesASetting) {
  CommandFixture f;
  const Json before = f.ok("get_settings");
  f.ok("ensure_notification_permission");
  EXPECT_EQ(f.ok("get_settings"), before);
  // No settings row exists afterwards, so the false read earlier comes from a default, not a
  // stored row.
  const int rows = f.state->db.with(
      [](SQLite::Database& db) { return db.execAndGet("SELECT count(*) FROM settings").getInt(); });
  EXPECT_EQ(rows, 0);
}

TEST(NotificationPermissionTest, FailsWithTheDatabaseOrSettingsError) {
  CommandFixture poisoned;
  // A callback that throws inside db.with passes its exception to the caller; afterwards the
  // command reports the db error with its fixed message.
  EXPECT_THROW(
      poisoned.state->db.with([](SQLite::Database&) -> int { throw std::logic_error("bug"); }),
      std::logic_error);
  EXPECT_EQ(poisoned.error("ensure_notification_permission").dump(),
            R"({"code":"db","message":"La base de datos no está disponible en este momento."})");

  CommandFixture broken;
  // 'yes!' is not valid JSON, so reading the setting fails and the command reports a db error
  // whose message starts with the setting's name; rfind at position 0 tests that prefix.
  broken.state->db.with([](SQLite::Database& db) {
    db.exec(
        "INSERT INTO settings (key, value, updated_at) VALUES ('notifications_enabled', 'yes!', "
        "'2026-01-01T00:00:00Z')");
  });
  const Json e = broken.error("ensure_notification_permission");
  EXPECT_EQ(e["code"], "db");
  EXPECT_EQ(
      e["message"].get<std::string>().rfind("invalid JSON for setting notifications_enabled: ", 0),
      0u)
      << e.dump();
}

TEST(NotificationPermissionTest, ThePrecedingShellNotifierIsKept) {
  CommandFixture f;
  auto own = std::make_shared<FakeNotifier>(NotificationPermission::Denied);
  f.app.manage<Notifier>(own);
  // notifier_of returns the notifier managed on the app.
  EXPECT_EQ(notifier_of(f.app), own);

  CommandFixture bare;
  // With none managed, notifier_of gives a non-null notifier, the same one on a second call, and
  // it reports Granted.
  auto first = notifier_of(bare.app);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(notifier_of(bare.app), first);
  EXPECT_EQ(first->permission(), NotificationPermission::Granted);
}

}  // namespace
}  // namespace brivel
