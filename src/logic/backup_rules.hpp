// The rules of backup files: limits, names, and the checks an import runs after reading a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "base/date.hpp"
#include "logic/backup_file.hpp"

namespace brivel {

// A file may not exceed 128 MiB, at export and at import: room for a file at every record limit
// below with every bounded text at its longest (94.1 MiB, bench/backup_bench.cpp), and about
// 34 MiB for descriptions and notes, which have no length limit.
inline constexpr std::int64_t kMaxBackupMib = 128;
inline constexpr std::int64_t kMaxBackupBytes = kMaxBackupMib * 1024 * 1024;

inline constexpr std::size_t kMaxBackupChallenges = 5000;
inline constexpr std::size_t kMaxBackupCheckins = 200000;
inline constexpr std::size_t kMaxBackupTasks = 20000;
inline constexpr std::size_t kMaxBackupPauses = 5000;
inline constexpr std::size_t kMaxBackupPeriodNotes = 200000;

// The length of a period note, in characters after trimming, as a note is stored.
inline constexpr std::size_t kMaxBackupNoteChars = 500;

inline constexpr std::int64_t kMaxBackupCheckinId = 1000000000;

// How many safety copies (written before every import) are kept.
inline constexpr std::size_t kSafetyCopiesKept = 10;

// Whether the extension of `file_name` (the last component of a path) is "json" in any ASCII
// letter case. A name that is only an extension (".json") has none.
bool has_json_extension(std::string_view file_name);

// Throws the validation error of field "path" unless has_json_extension.
void check_json_extension(std::string_view file_name);

// How log records name a backup: its file name, or "backup" when the path has none.
std::string backup_file_label(std::string_view file_name);

// Throws the validation error of the first count over its limit, in the order challenges,
// check-ins, tasks, pauses, period notes (fields "data.challenges", "data.checkins", "data.tasks",
// "data.pauses", "data.periodNotes").
void check_record_counts(std::size_t challenges, std::size_t checkins, std::size_t tasks,
                         std::size_t pauses = 0, std::size_t period_notes = 0);

// The validation error (no field) of an export whose finished file has `bytes` bytes, more than
// the limit.
AppError oversized_export_error(std::int64_t bytes);

// The validation error (no field) of an import file larger than the limit.
AppError oversized_import_error();

// The checks that follow the reading of a file, in order, throwing the validation error of the
// first failure: format, version (1 or 2), exportedAt, appVersion, the record counts, the reminder
// time, then every challenge, every check-in, every task, every pause and every period note in
// file order.
void check_backup(const BackupFile& file);

// Throws the validation error (field "challenges.startDate") naming the first challenge, in file
// order, by which the missed marks that the import's rollover of `today` writes would take the
// file's check-ins past what a backup file may hold. For a file that passed check_backup. A
// skipped mark is a mark like the others; a period the file's pauses cover is counted as one the
// rollover may mark, so the bound never lets through more than it should.
void check_backup_rollover(const BackupData& data, Date today);

// Safety copies are named "brivel-backup-YYYY-MM-DD-HH-MM-SS.json" after the local date and time
// they were written at; a second copy within the same second gets "-2" before ".json", the next
// "-3", and so on.
std::string safety_copy_name(Date day, TimeOfDay time, int sequence = 1);

// The order of safety copies, oldest first: local date and time, then sequence.
struct SafetyCopyStamp {
  std::string date_time;  // "YYYY-MM-DD-HH-MM-SS"
  int sequence = 1;

  friend auto operator<=>(const SafetyCopyStamp&, const SafetyCopyStamp&) = default;
};

// None for a name that safety_copy_name does not produce.
std::optional<SafetyCopyStamp> parse_safety_copy_name(std::string_view name);

// The names among `names` to delete so that only the newest `keep` safety copies remain. Names
// that are not safety copies are never chosen.
std::vector<std::string> safety_copies_to_remove(std::span<const std::string> names,
                                                 std::size_t keep = kSafetyCopiesKept);

}  // namespace brivel
