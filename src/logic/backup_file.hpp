// The backup file: its format and version, its keys, its records and the shape of each of its
// objects. The reader (backup_reader.hpp) checks a file against these shapes and fills the records;
// the writer (backup_writer.hpp) writes the same records under the same keys.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logic/period.hpp"
#include "logic/records.hpp"
#include "logic/theme.hpp"
#include "logic/urgency.hpp"

namespace brivel {

inline constexpr std::string_view kBackupFormat = "brivel-backup";

// The versions of the file. Version 1 holds challenges, their done and missed marks, tasks and
// settings; version 2 adds skipped marks, pauses and period notes. An export writes the lowest
// version that holds its data (backup_version_for), so that data without the additions makes the
// same file as before they existed.
inline constexpr std::uint32_t kBackupVersion = 1;
inline constexpr std::uint32_t kBackupVersion2 = 2;
inline constexpr std::uint32_t kNewestBackupVersion = kBackupVersion2;

// The keys of the backup file, each spelled once, in the order the file has them: the reader's
// field tables and the writer both take them from here, by position.
namespace backup_keys {

enum EnvelopeKey { kFormat, kVersion, kExportedAt, kAppVersion, kData };
inline constexpr std::array<std::string_view, 5> kEnvelopeKeys = {"format", "version", "exportedAt",
                                                                  "appVersion", "data"};

// The first four in every version; the last two from version 2 on.
enum DataKey { kChallenges, kCheckins, kTasks, kSettings, kPauses, kPeriodNotes };
inline constexpr std::array<std::string_view, 6> kDataKeys = {
    "challenges", "checkins", "tasks", "settings", "pauses", "periodNotes"};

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

enum PauseKey { kPsId, kPsChallengeId, kPsStartDate, kPsEndDate, kPsCreatedAt, kPsUpdatedAt };
inline constexpr std::array<std::string_view, 6> kPauseKeys = {
    "id", "challengeId", "startDate", "endDate", "createdAt", "updatedAt"};

enum PeriodNoteKey { kNtChallengeId, kNtPeriodIndex, kNtNote, kNtUpdatedAt };
inline constexpr std::array<std::string_view, 4> kPeriodNoteKeys = {"challengeId", "periodIndex",
                                                                    "note", "updatedAt"};

}  // namespace backup_keys

// The three preferences a backup carries, from the settings record.
struct BackupSettings {
  Theme theme = Theme::System;
  bool notifications_enabled = false;
  std::string reminder_time;  // its HH:MM form is checked after reading (check_backup)

  friend bool operator==(const BackupSettings&, const BackupSettings&) = default;
};

// What a backup holds (its `data`), in the order the file lists it. A file of version 1 has no
// pauses, no period notes and no skipped marks.
struct BackupData {
  std::vector<Challenge> challenges;
  std::vector<Checkin> checkins;
  std::vector<Task> tasks;
  BackupSettings settings;
  std::vector<Pause> pauses;
  std::vector<PeriodNote> period_notes;

  friend bool operator==(const BackupData&, const BackupData&) = default;
};

// A whole backup file: the envelope and its data.
struct BackupFile {
  std::string format;
  std::uint32_t version = 0;
  std::string exported_at;
  std::string app_version;
  BackupData data;

  friend bool operator==(const BackupFile&, const BackupFile&) = default;
};

// The version an export writes for `data`: 1 when it has no skipped mark, no pause and no period
// note, else 2.
std::uint32_t backup_version_for(const BackupData& data);

// The shape of every object of the file, field by field in the order of its keys: what the reader
// accepts for each field, and how its error messages name objects and expectations.
namespace backup_shape {

// The objects of the file.
enum class Shape { Envelope, Data, Settings, Challenge, Checkin, Task, Pause, PeriodNote };

enum class Type { Text, Integer, Unsigned32, Boolean, Date, Word, Object, Array };

struct FieldShape {
  std::string_view name;
  Type type;
  bool optional = false;                    // may be absent or null
  std::span<const std::string_view> words;  // Word: the accepted words
  Shape child = Shape::Envelope;            // Object: its shape; Array: its elements' shape
};

constexpr FieldShape field(std::string_view name, Type type, bool optional = false) {
  return {name, type, optional, {}, Shape::Envelope};
}
constexpr FieldShape optional_field(std::string_view name, Type type) {
  return field(name, type, true);
}
constexpr FieldShape word_field(std::string_view name, std::span<const std::string_view> words) {
  return {name, Type::Word, false, words, Shape::Envelope};
}
constexpr FieldShape nested_field(std::string_view name, Type type, Shape child) {
  return {name, type, false, {}, child};
}

using namespace backup_keys;

inline constexpr FieldShape kEnvelopeFields[] = {
    field(kEnvelopeKeys[kFormat], Type::Text),
    field(kEnvelopeKeys[kVersion], Type::Unsigned32),
    field(kEnvelopeKeys[kExportedAt], Type::Text),
    field(kEnvelopeKeys[kAppVersion], Type::Text),
    nested_field(kEnvelopeKeys[kData], Type::Object, Shape::Data),
};

// Version 2; version 1 has the first four (kDataFieldsV1).
inline constexpr FieldShape kDataFields[] = {
    nested_field(kDataKeys[kChallenges], Type::Array, Shape::Challenge),
    nested_field(kDataKeys[kCheckins], Type::Array, Shape::Checkin),
    nested_field(kDataKeys[kTasks], Type::Array, Shape::Task),
    nested_field(kDataKeys[kSettings], Type::Object, Shape::Settings),
    nested_field(kDataKeys[kPauses], Type::Array, Shape::Pause),
    nested_field(kDataKeys[kPeriodNotes], Type::Array, Shape::PeriodNote),
};
inline constexpr std::span<const FieldShape> kDataFieldsV1(kDataFields, 4);

inline constexpr FieldShape kSettingsFields[] = {
    word_field(kSettingsKeys[kTheme], kThemeWords),
    field(kSettingsKeys[kNotificationsEnabled], Type::Boolean),
    field(kSettingsKeys[kReminderTime], Type::Text),
};

inline constexpr FieldShape kChallengeFields[] = {
    field(kChallengeKeys[kChId], Type::Text),
    field(kChallengeKeys[kChName], Type::Text),
    optional_field(kChallengeKeys[kChDescription], Type::Text),
    word_field(kChallengeKeys[kChPeriodicity], kPeriodicityWords),
    field(kChallengeKeys[kChIntervalDays], Type::Integer),
    field(kChallengeKeys[kChStartDate], Type::Date),
    optional_field(kChallengeKeys[kChEndDate], Type::Date),
    optional_field(kChallengeKeys[kChTotalPeriods], Type::Integer),
    optional_field(kChallengeKeys[kChWeeklyTarget], Type::Integer),
    word_field(kChallengeKeys[kChMissedPolicy], kMissedPolicyWords),
    optional_field(kChallengeKeys[kChArchivedAt], Type::Text),
    field(kChallengeKeys[kChCreatedAt], Type::Text),
    field(kChallengeKeys[kChUpdatedAt], Type::Text),
};

// The statuses of a mark in version 1, which did not know "skipped".
inline constexpr std::span<const std::string_view> kVersion1StatusWords(kStoredStatusWords.data(),
                                                                        2);

// Version 2; version 1 differs only in the words of `status` (kCheckinFieldsV1).
inline constexpr FieldShape kCheckinFields[] = {
    field(kCheckinKeys[kCkId], Type::Integer),
    field(kCheckinKeys[kCkChallengeId], Type::Text),
    field(kCheckinKeys[kCkPeriodIndex], Type::Integer),
    field(kCheckinKeys[kCkPeriodStart], Type::Date),
    field(kCheckinKeys[kCkPeriodEnd], Type::Date),
    word_field(kCheckinKeys[kCkStatus], kStoredStatusWords),
    field(kCheckinKeys[kCkMarkedAt], Type::Text),
    field(kCheckinKeys[kCkMarkedOn], Type::Date),
};

inline constexpr FieldShape kCheckinFieldsV1[] = {
    field(kCheckinKeys[kCkId], Type::Integer),
    field(kCheckinKeys[kCkChallengeId], Type::Text),
    field(kCheckinKeys[kCkPeriodIndex], Type::Integer),
    field(kCheckinKeys[kCkPeriodStart], Type::Date),
    field(kCheckinKeys[kCkPeriodEnd], Type::Date),
    word_field(kCheckinKeys[kCkStatus], kVersion1StatusWords),
    field(kCheckinKeys[kCkMarkedAt], Type::Text),
    field(kCheckinKeys[kCkMarkedOn], Type::Date),
};

inline constexpr FieldShape kTaskFields[] = {
    field(kTaskKeys[kTkId], Type::Text),
    field(kTaskKeys[kTkTitle], Type::Text),
    optional_field(kTaskKeys[kTkNotes], Type::Text),
    optional_field(kTaskKeys[kTkDueDate], Type::Date),
    word_field(kTaskKeys[kTkPriority], kPriorityWords),
    optional_field(kTaskKeys[kTkCompletedAt], Type::Text),
    field(kTaskKeys[kTkCreatedAt], Type::Text),
    field(kTaskKeys[kTkUpdatedAt], Type::Text),
};

inline constexpr FieldShape kPauseFields[] = {
    field(kPauseKeys[kPsId], Type::Text),
    optional_field(kPauseKeys[kPsChallengeId], Type::Text),
    field(kPauseKeys[kPsStartDate], Type::Date),
    optional_field(kPauseKeys[kPsEndDate], Type::Date),
    field(kPauseKeys[kPsCreatedAt], Type::Text),
    field(kPauseKeys[kPsUpdatedAt], Type::Text),
};

inline constexpr FieldShape kPeriodNoteFields[] = {
    field(kPeriodNoteKeys[kNtChallengeId], Type::Text),
    field(kPeriodNoteKeys[kNtPeriodIndex], Type::Integer),
    field(kPeriodNoteKeys[kNtNote], Type::Text),
    field(kPeriodNoteKeys[kNtUpdatedAt], Type::Text),
};

// The fields of `shape` in a file of `version`: those of version 2 for version 2, those of version
// 1 for every other version (a file of an unknown version is read as version 1 and then refused
// for its version, as it always was).
constexpr std::span<const FieldShape> fields_of(Shape shape, std::uint32_t version) {
  const bool v2 = version == kBackupVersion2;
  switch (shape) {
    case Shape::Envelope:
      return kEnvelopeFields;
    case Shape::Data:
      return v2 ? std::span<const FieldShape>(kDataFields) : kDataFieldsV1;
    case Shape::Settings:
      return kSettingsFields;
    case Shape::Challenge:
      return kChallengeFields;
    case Shape::Checkin:
      return v2 ? std::span<const FieldShape>(kCheckinFields) : kCheckinFieldsV1;
    case Shape::Task:
      return kTaskFields;
    case Shape::Pause:
      return kPauseFields;
    case Shape::PeriodNote:
      return kPeriodNoteFields;
  }
  return {};
}

// The most fields an object of the file has.
inline constexpr std::size_t kMostFields =
    std::max({std::size(kEnvelopeFields), std::size(kDataFields), std::size(kSettingsFields),
              std::size(kChallengeFields), std::size(kCheckinFields), std::size(kTaskFields),
              std::size(kPauseFields), std::size(kPeriodNoteFields)});

// How the messages name an object: "struct BackupChallenge".
std::string_view struct_name(Shape shape);

// What a value of `f` must be, as the messages say it: "a string", "i64", "one of `daily`, …",
// "struct BackupSettings", "a sequence".
std::string expectation(const FieldShape& f);

// The keys of an object in a file of `version`, as the messages list them: "`id`, `name`, …".
std::string key_list(Shape shape, std::uint32_t version);

}  // namespace backup_shape

}  // namespace brivel
