// The backup file: its records, the strict reader of its bytes and the pretty writer of its layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "logic/challenge_rules.hpp"
#include "logic/json_writer.hpp"
#include "logic/period.hpp"
#include "logic/records.hpp"
#include "logic/urgency.hpp"

namespace brivel {

// The keys of the backup file, each spelled once, in the order the file has them: the reader's
// field tables and the writer both take them from here, by position.
namespace backup_keys {

enum EnvelopeKey { kFormat, kVersion, kExportedAt, kAppVersion, kData };
inline constexpr std::array<std::string_view, 5> kEnvelopeKeys = {"format", "version", "exportedAt",
                                                                  "appVersion", "data"};

enum DataKey { kChallenges, kCheckins, kTasks, kSettings };
inline constexpr std::array<std::string_view, 4> kDataKeys = {"challenges", "checkins", "tasks",
                                                              "settings"};

enum SettingsKey { kTheme, kNotificationsEnabled, kReminderTime };
inline constexpr std::array<std::string_view, 3> kSettingsKeys = {"theme", "notificationsEnabled",
                                                                  "reminderTime"};

enum ChallengeKey {
  kChId,
  kChName,
  kChDescription,
  kChPeriodicity,
  kChIntervalDays,
  kChStartDate,
  kChEndDate,
  kChTotalPeriods,
  kChWeeklyTarget,
  kChMissedPolicy,
  kChArchivedAt,
  kChCreatedAt,
  kChUpdatedAt
};
inline constexpr std::array<std::string_view, 13> kChallengeKeys = {
    "id",         "name",      "description",  "periodicity",  "intervalDays",
    "startDate",  "endDate",   "totalPeriods", "weeklyTarget", "missedPolicy",
    "archivedAt", "createdAt", "updatedAt"};

enum CheckinKey {
  kCkId,
  kCkChallengeId,
  kCkPeriodIndex,
  kCkPeriodStart,
  kCkPeriodEnd,
  kCkStatus,
  kCkMarkedAt,
  kCkMarkedOn
};
inline constexpr std::array<std::string_view, 8> kCheckinKeys = {
    "id",        "challengeId", "periodIndex", "periodStart",
    "periodEnd", "status",      "markedAt",    "markedOn"};

enum TaskKey {
  kTkId,
  kTkTitle,
  kTkNotes,
  kTkDueDate,
  kTkPriority,
  kTkCompletedAt,
  kTkCreatedAt,
  kTkUpdatedAt
};
inline constexpr std::array<std::string_view, 8> kTaskKeys = {
    "id", "title", "notes", "dueDate", "priority", "completedAt", "createdAt", "updatedAt"};

}  // namespace backup_keys

// One task of a backup (`BackupTask`).
struct BackupTask {
  std::string id;
  std::string title;
  std::optional<std::string> notes;
  std::optional<std::string> due_date;
  Priority priority = Priority::Medium;
  std::optional<std::string> completed_at;
  std::string created_at;
  std::string updated_at;
};

// The three preferences a backup carries (`BackupSettings`).
struct BackupSettings {
  std::string theme;  // "system", "light" or "dark"
  bool notifications_enabled = false;
  std::string reminder_time;  // not yet checked for its HH:MM form
};

// A whole backup file (`BackupEnvelope` with its `BackupData`).
struct BackupFile {
  std::string format;
  std::uint32_t version = 0;
  std::string exported_at;
  std::string app_version;
  std::vector<Challenge> challenges;
  std::vector<Checkin> checkins;
  std::vector<BackupTask> tasks;
  BackupSettings settings;
};

inline constexpr std::string_view kBackupStructureMessage =
    "El archivo de copia no contiene JSON válido o no tiene la estructura esperada.";

// Reads the bytes of a backup file: exactly one JSON value with nothing but white space after it,
// in the structure of the file. Every object refuses keys it does not list and keys given twice;
// required keys must be present and not null; optional keys may be absent or null; integers must
// be exact and within range; enumeration words and dates (real calendar dates, YYYY-MM-DD) must
// be valid. Any layout is accepted. The first problem found is thrown as the validation error
// kBackupStructureMessage with details {"cause": a description of the problem and where it is}.
// Throws nothing else.
BackupFile parse_backup(std::string_view bytes);

}  // namespace brivel
