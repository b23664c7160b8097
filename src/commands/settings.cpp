/*
 * Reads and changes the user's settings. update_settings and set_theme both build a SettingsPatch
 * and hand it to apply_patch. apply_patch validates the patch before taking the database, writes
 * each present key, and copies the written values into the settings it read, so the answer shows
 * the new state without a second read. It then announces a "settings" data change. get_settings
 * only reads.
 */
#include "commands/settings.hpp"

#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/clock.hpp"
#include "repo/settings.hpp"

namespace brivel::commands {
namespace {

// An empty field leaves that setting untouched; a filled one is written.
struct SettingsPatch {
  std::optional<std::string> theme;
  std::optional<std::string> reminder_time;
  std::optional<bool> notifications_enabled;
  std::optional<bool> updates_auto_check;
};

SettingsPatch decode_patch(const Json& value) {
  ObjectReader r(value, "SettingsPatchDto");
  r.deny_unknown({"theme", "reminderTime", "notificationsEnabled", "updatesAutoCheck"});
  return {r.optional<std::string>("theme"), r.optional<std::string>("reminderTime"),
          r.optional<bool>("notificationsEnabled"), r.optional<bool>("updatesAutoCheck")};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first failing rule, in order: theme, then the reminder time's format, then its range.
void validate(const SettingsPatch& p) {
  if (p.theme && !parse_theme(*p.theme)) {
    throw AppError::validation_field("theme", "El tema debe ser system, light o dark.");
  }
  if (p.reminder_time) {
    const std::string& t = *p.reminder_time;
    // Format check first: exactly five characters, a colon at index 2 and ASCII digits elsewhere,
    // so "7:30" (four characters) fails here while "07:30" passes on to the range check.
    if (t.size() != 5 || t[2] != ':' || !is_digit(t[0]) || !is_digit(t[1]) || !is_digit(t[3]) ||
        !is_digit(t[4])) {
      throw AppError::validation_field("reminderTime", "La hora debe tener el formato HH:MM.");
    }
    // Worked: "23:59" gives hour 23, minute 59 and passes; "24:00" gives hour 24 and fails;
    // "12:60" fails on the minute. Values cannot be negative because every position was checked to
    // be a digit.
    int hour = (t[0] - '0') * 10 + (t[1] - '0');
    int minute = (t[3] - '0') * 10 + (t[4] - '0');
    if (hour > 23 || minute >= 60) {
      throw AppError::validation_field("reminderTime", "La hora debe estar entre 00:00 y 23:59.");
    }
  }
}

Json apply_patch(const CommandContext& context, const SettingsPatch& patch) {
  // Validation happens before the lock is taken, so an invalid patch writes nothing at all.
  validate(patch);
  Settings result = context.state().db.with([&](SQLite::Database& db) {
    Settings s = read_settings(db);
    // One timestamp is shared by every key this patch writes.
    const std::string now = context.clock.now_utc();
    // Key by key, without a transaction: a failure keeps the writes before it.
    if (patch.theme) {
      write_setting(db, settings_key::kTheme, *patch.theme, now);
      // validate already confirmed that parse_theme accepts this text, so the optional has a value
      // here.
      s.theme = *parse_theme(*patch.theme);
    }
    if (patch.reminder_time) {
      write_setting(db, settings_key::kReminderTime, *patch.reminder_time, now);
      s.reminder_time = *patch.reminder_time;
    }
    if (patch.notifications_enabled) {
      write_setting(db, settings_key::kNotificationsEnabled, *patch.notifications_enabled, now);
      s.notifications_enabled = *patch.notifications_enabled;
    }
    if (patch.updates_auto_check) {
      write_setting(db, settings_key::kUpdatesAutoCheck, *patch.updates_auto_check, now);
      s.updates_auto_check = *patch.updates_auto_check;
    }
    return s;
  });
  // Reached only if every write succeeded; when a later write throws, earlier keys stay stored but
  // no event goes out.
  emit_data_changed(context.app, "settings");
  return to_json(result);
}

}  // namespace

Json get_settings(const CommandContext& context, const Args&) {
  return to_json(context.state().db.with([](SQLite::Database& db) { return read_settings(db); }));
}

Json update_settings(const CommandContext& context, const Args& args) {
  return apply_patch(context, args.decode("patch", decode_patch));
}

Json set_theme(const CommandContext& context, const Args& args) {
  SettingsPatch patch;
  // A missing theme fails decoding here, before apply_patch runs.
  patch.theme = args.required<std::string>("theme");
  return apply_patch(context, patch);
}

}  // namespace brivel::commands
