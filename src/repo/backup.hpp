// Writing the database into a backup file and replacing the database with one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "base/app_error.hpp"
#include "base/date.hpp"
#include "logic/backup_file.hpp"
#include "logic/json_writer.hpp"

namespace brivel {

// The backup of the current data, read inside the caller's transaction: this program's format,
// the version its data needs (backup_version_for), `exported_at` and `app_version`, then the data
// in the order the file lists it: challenges newest created first (ties by id), check-ins by
// challenge id and period index, tasks in the task order as seen from `today`, the three
// preferences of the settings, pauses by start date and id, period notes by challenge id and
// period index.
BackupFile read_current_backup(SQLite::Database& db, Date today, std::string_view exported_at,
                               std::string_view app_version);

// What writing a backup file produced.
struct ExportSummary {
  std::string path;  // the target exactly as given
  std::int64_t bytes = 0;
  std::int64_t challenges = 0;
  std::int64_t checkins = 0;
  std::int64_t tasks = 0;
};

// {path, bytes, challenges, checkins, tasks}.
Json to_json(const ExportSummary& summary);

enum class SizeLimit { Enforced, Ignored };

// What writing a backup file did.
struct WrittenBackup {
  std::int64_t bytes = 0;  // the size of the file
  std::int64_t replaced_texts =
      0;  // texts written with U+FFFD for invalid UTF-8 (InvalidText::Replace)
};

// Writes `backup` (write_backup) as a file at `target`, atomically: a temporary file created
// exclusively with mode 0600 next to the target (".brivel-backup-XXXXXX.tmp"), the JSON streamed
// into it, fsync, the size checked (unless ignored), rename over the target, fsync of the
// directory (a failure there is only logged). Text that is not valid UTF-8 is refused (an io
// error naming the byte) or replaced, as `invalid_text` says. On every failure the temporary file
// is gone and the target untouched.
WrittenBackup write_backup_file(const BackupFile& backup, const std::filesystem::path& target,
                                SizeLimit size_limit,
                                InvalidText invalid_text = InvalidText::Refuse);

// The export on its own connection `db`: checks the target's extension, reads everything in one
// read transaction, checks the record counts, writes the file and logs "backup exported".
ExportSummary export_backup(SQLite::Database& db, const std::string& target, Date today,
                            std::string_view exported_at, std::string_view app_version);

// What an import restored: the numbers of records of the file.
struct ImportSummary {
  std::int64_t challenges = 0;
  std::int64_t checkins = 0;
  std::int64_t tasks = 0;
};

// {challenges, checkins, tasks}.
Json to_json(const ImportSummary& summary);

// Reads and checks the file at `path` before anything is touched: the extension, that it is a
// readable regular file within the size limit, its structure, every rule of its contents, and
// that the rollover of `today` would leave its data within what a backup file may hold
// (check_backup_rollover). Throws the first failure. The import and the inspection both read
// files through here, so a file gets the same answer from both.
BackupFile read_backup_file(const std::string& path, Date today);

// What a checked backup file holds, as its inspection tells it before an import.
struct BackupContents {
  std::string exported_at;  // as written in the file
  std::string app_version;
  std::int64_t challenges = 0;
  std::int64_t checkins = 0;
  std::int64_t tasks = 0;
};

BackupContents contents_of(const BackupFile& backup);

// {exportedAt, appVersion, challenges, checkins, tasks}.
Json to_json(const BackupContents& contents);

// Where and when the safety copy of an import is written.
struct SafetyCopyPlace {
  std::filesystem::path dir;  // the folder "backups" of the data directory
  Date today;
  TimeOfDay time;                // local time of day, for the name
  std::filesystem::path source;  // the file being imported: never deleted as an old copy
};

// Writes a backup of the current contents of `db` (inside the caller's transaction) into
// `place.dir` under a name not yet taken, without the count and size limits, and logs "safety
// copy written". Stored text that is not valid UTF-8 (left by another tool) does not stop it: it
// is written with U+FFFD in place of the invalid bytes, and a warning "invalid text replaced in
// the safety copy" counts the texts. Returns the file name. Every failure to write it is an io
// error.
std::string write_safety_copy(SQLite::Database& db, const SafetyCopyPlace& place,
                              std::string_view timestamp, std::string_view app_version);

// Deletes the oldest safety copies in `place.dir` beyond the newest ten, never `place.source`.
// Failures are only logged: the copies that stay are complete either way.
void prune_safety_copies(const SafetyCopyPlace& place);

// Replaces all challenges, check-ins, tasks, pauses, period notes and the backed-up settings of
// `db` with `backup` (already checked; a file of version 1 leaves no pause and no note) in one
// IMMEDIATE transaction: first the safety copy, then the deletes, the
// inserts with the file's ids, the check-in counter set to the highest imported id, the settings
// with notifications off, and the rollover for `today`. Anything failing rolls everything back
// (a safety copy already written stays). After the commit, logs "backup imported" with
// `file_label` and prunes the safety copies.
ImportSummary replace_with_backup(SQLite::Database& db, const BackupFile& backup,
                                  std::string_view file_label, Date today,
                                  std::string_view timestamp, const SafetyCopyPlace& safety,
                                  std::string_view app_version);

}  // namespace brivel
