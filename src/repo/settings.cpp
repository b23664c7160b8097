/*
 * Reads and writes the settings table, where each row holds one key and its value as JSON text.
 * read_settings parses every row through parse_stored before laying any of them over a
 * default-built Settings with apply, so one invalid row fails the read while a value of the wrong
 * type leaves the default. write_setting serializes a value and upserts its row, and
 * read_setting_value fetches one stored value, including keys the record does not carry. to_json
 * turns the record into the front end's camelCase object.
 */
#include "repo/settings.hpp"

#include <limits>

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "lib/log.hpp"

namespace brivel {

Json to_json(const Settings& s) {
  // An absent date becomes JSON null rather than a missing key, so the object carries all eight
  // keys.
  auto opt = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json out = Json::object();
  out["theme"] = to_string(s.theme);
  out["notificationsEnabled"] = s.notifications_enabled;
  out["reminderTime"] = s.reminder_time;
  out["lastNotifiedOn"] = opt(s.last_notified_on);
  out["lastRolloverOn"] = opt(s.last_rollover_on);
  out["schemaHint"] = s.schema_hint;
  out["updatesAutoCheck"] = s.updates_auto_check;
  out["lastUpdateCheckOn"] = opt(s.last_update_check_on);
  return out;
}

namespace {

constexpr std::string_view kLogTarget = "brivel_lib::repo::settings";

// Text that is not JSON fails the read. JSON the library cannot hold (a number beyond the double
// range) is no value at all: the setting counts as absent, so one damaged row can neither block
// every read nor escape the database lock as a foreign exception.
std::optional<Json> parse_stored(std::string_view key, const std::string& text) {
  // The parse_error handler must stay ahead of the Json::exception one, because parse_error
  // derives from it; in the other order, malformed text would be logged and ignored instead of
  // failing the read.
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw AppError::db(fmt::format("invalid JSON for setting {}: {}", key, e.what()));
  } catch (const Json::exception& e) {
    log::warn(kLogTarget, "unreadable setting ignored",
              {{"key", std::string(key)}, {"error", std::string(e.what())}});
    return std::nullopt;
  }
}

// A value replaces the default only when it has the expected JSON type; a key matching no branch,
// such as reminder_dates, is ignored.
void apply(Settings& s, std::string_view key, const Json& v) {
  namespace k = settings_key;
  // Unlike the other fields, a date is cleared by any non-string, null included: a stored null for
  // last_rollover_on gives nullopt, not the earlier value.
  auto date = [&v](std::optional<std::string>& field) {
    field = v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
  };
  if (key == k::kTheme) {
    // An unknown theme word makes parse_theme give nothing, and the default theme stays.
    if (auto t = v.is_string() ? parse_theme(v.get<std::string>()) : std::nullopt) s.theme = *t;
  } else if (key == k::kSchemaHint) {
    // The library parses non-negative integers as unsigned, so a stored 3 takes the second branch;
    // a value above the int64 maximum, or a float such as 2.0, leaves the default of 1.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
      s.schema_hint = v.get<std::int64_t>();
    } else if (v.is_number_unsigned() &&
               v.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      s.schema_hint = static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
  } else if (key == k::kReminderTime) {
    if (v.is_string()) s.reminder_time = v.get<std::string>();
  } else if (key == k::kLastNotifiedOn) {
    date(s.last_notified_on);
  } else if (key == k::kLastRolloverOn) {
    date(s.last_rollover_on);
  } else if (key == k::kLastUpdateCheckOn) {
    date(s.last_update_check_on);
  } else if (key == k::kNotificationsEnabled) {
    if (v.is_boolean()) s.notifications_enabled = v.get<bool>();
  } else if (key == k::kUpdatesAutoCheck) {
    if (v.is_boolean()) s.updates_auto_check = v.get<bool>();
  }
}

}  // namespace

Settings read_settings(SQLite::Database& db) {
  SQLite::Statement q(db, "SELECT key, value FROM settings ORDER BY key ASC");
  std::vector<std::pair<std::string, std::string>> rows;
  while (q.executeStep()) rows.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
  // Every value must parse before any is applied: one bad row fails the whole read.
  std::vector<std::optional<Json>> values;
  values.reserve(rows.size());
  // parse_stored may throw here; nothing has been applied yet, so no half-filled record escapes.
  for (const auto& [key, text] : rows) values.push_back(parse_stored(key, text));
  Settings s;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row read as unreadable holds nullopt and is skipped, leaving that field's default.
    if (values[i]) apply(s, rows[i].first, *values[i]);
  }
  return s;
}

void write_setting(SQLite::Database& db, std::string_view key, const Json& value,
                   std::string_view timestamp) {
  std::string text;
  try {
    // dump() with its default error handling throws on a string that is not valid UTF-8; that
    // becomes a database error rather than a library exception.
    text = value.dump();
  } catch (const Json::exception& e) {
    throw AppError::db(fmt::format("setting {} is not serializable: {}", key, e.what()));
  }
  // On a key that already exists, only value and updated_at change.
  SQLite::Statement q(db,
                      "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                      "updated_at = excluded.updated_at");
  q.bind(1, std::string(key));
  q.bind(2, text);
  q.bind(3, std::string(timestamp));
  q.exec();
}

std::optional<Json> read_setting_value(SQLite::Database& db, std::string_view key) {
  SQLite::Statement q(db, "SELECT value FROM settings WHERE key = ?1");
  q.bind(1, std::string(key));
  // A missing row and an unreadable stored value both come back as nullopt, so the caller cannot
  // tell them apart.
  if (!q.executeStep()) return std::nullopt;
  return parse_stored(key, q.getColumn(0).getString());
}

}  // namespace brivel
