#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <SQLiteCpp/Database.h>

#include "base/app_error.hpp"
#include "logic/theme.hpp"

namespace brivel {

// The settings record: the code defaults overlaid with the stored rows.
struct Settings {
  std::string reminder_time = "08:00";
  std::optional<std::string> last_notified_on;
  std::optional<std::string> last_rollover_on;
  std::optional<std::string> last_update_check_on;
  std::int64_t schema_hint = 1;
  bool notifications_enabled = false;
  bool updates_auto_check = true;
  Theme theme = Theme::System;
};

// The record as the front end receives it (camelCase keys, nulls for absent dates).
Json to_json(const Settings& settings);

namespace settings_key {
inline constexpr std::string_view kTheme = "theme";
inline constexpr std::string_view kNotificationsEnabled = "notifications_enabled";
inline constexpr std::string_view kReminderTime = "reminder_time";
inline constexpr std::string_view kLastNotifiedOn = "last_notified_on";
inline constexpr std::string_view kLastRolloverOn = "last_rollover_on";
inline constexpr std::string_view kSchemaHint = "schema_hint";
inline constexpr std::string_view kUpdatesAutoCheck = "updates_auto_check";
inline constexpr std::string_view kLastUpdateCheckOn = "last_update_check_on";
// The latest dates a reminder went out on, for the reminder alone (not in the record above).
inline constexpr std::string_view kReminderDates = "reminder_dates";
}  // namespace settings_key

// Reads every row (caller holds the lock). A stored value that is not JSON fails the whole read
// with "invalid JSON for setting KEY: ..."; a value of the wrong JSON type is skipped (the default
// stays), and the three dates are cleared by any non-string. JSON that cannot be held (a number
// beyond the double range) counts as an absent row, with the warning "unreadable setting ignored".
Settings read_settings(SQLite::Database& db);

// Inserts or replaces one row with `value` as compact JSON and `updated_at` = `timestamp`.
void write_setting(SQLite::Database& db, std::string_view key, const Json& value,
                   std::string_view timestamp);

// The JSON value stored under `key`, or none without a row. Invalid or unreadable JSON as in
// read_settings.
std::optional<Json> read_setting_value(SQLite::Database& db, std::string_view key);

}  // namespace brivel
