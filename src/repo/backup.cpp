/*
 * Moves the whole database to and from backup files. Export reads every table in one read
 * transaction through read_current_backup and streams it as JSON into an atomic temporary file via
 * write_backup_file, which checks the size before committing it over the target. Import first
 * reads and checks a file with read_backup_file. replace_with_backup then does the rest inside one
 * IMMEDIATE transaction: it writes a safety copy of the current data, drops the secondary indexes,
 * deletes and reinserts every table with the file's ids, rebuilds the indexes, writes the settings
 * and runs the rollover. Old safety copies are pruned only after the commit.
 */
#include "repo/backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "db/bind.hpp"
#include "lib/atomic_file.hpp"
#include "lib/config.hpp"
#include "lib/log.hpp"
#include "logic/backup_reader.hpp"
#include "logic/backup_rules.hpp"
#include "logic/backup_writer.hpp"
#include "logic/text.hpp"
#include "repo/challenges.hpp"
#include "repo/checkins.hpp"
#include "repo/rollover.hpp"
#include "repo/settings.hpp"
#include "repo/tasks.hpp"

namespace brivel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "brivel_lib::repo::backup";

// Turns an errno value into the system's message text, for the Spanish io errors below.
std::string os_error_text(int error) {
  return std::error_code(error, std::system_category()).message();
}

// ---------------------------------------------------------------------------------------------
// Files.

// Writes to the temporary file of an atomic write; throws std::system_error.
class FileSink final : public ByteSink {
 public:
  // Each chunk the JSON writer emits goes straight into the atomic file's temporary file; the sink
  // only refers to the file, which must outlive it.
  explicit FileSink(AtomicFile& file) : file_(file) {}
  void write(std::string_view bytes) override { file_.write(bytes); }

 private:
  AtomicFile& file_;
};

// ---------------------------------------------------------------------------------------------
// The replacement.

using db::bind_optional;

// One prepared statement serves every row and is reset after each. The loop binds ?1 and ?11 to
// ?13 itself and leaves ?2 to ?10 to bind_challenge_fields. bindNoCopy keeps no copy, so the
// strings of `c` must stay alive until exec; they do, since they belong to the vector.
void insert_challenges(SQLite::Database& db, const std::vector<Challenge>& challenges) {
  SQLite::Statement q(db,
                      "INSERT INTO challenges (id, name, description, periodicity, interval_days, "
                      "start_date, end_date, total_periods, weekly_target, missed_policy, "
                      "archived_at, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  for (const Challenge& c : challenges) {
    q.bindNoCopy(1, c.id);
    bind_challenge_fields(q, c.fields);
    bind_optional(q, 11, c.archived_at);
    q.bindNoCopy(12, c.created_at);
    q.bindNoCopy(13, c.updated_at);
    q.exec();
    q.reset();
  }
}

void insert_checkins(SQLite::Database& db, const std::vector<Checkin>& checkins) {
  SQLite::Statement q(db,
                      "INSERT INTO checkins (id, challenge_id, period_index, period_start, "
                      "period_end, status, marked_at, marked_on) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  for (const Checkin& k : checkins) {
    q.bind(1, k.id);
    q.bindNoCopy(2, k.challenge_id);
    q.bind(3, k.period_index);
    q.bindNoCopy(4, k.period_start);
    q.bindNoCopy(5, k.period_end);
    // The status is bound by copy of its text: a temporary string given to bindNoCopy would be
    // gone before exec runs.
    q.bind(6, std::string(to_string(k.status)));
    q.bindNoCopy(7, k.marked_at);
    q.bindNoCopy(8, k.marked_on);
    q.exec();
    q.reset();
  }
}

// New check-ins continue above the highest imported id; with none imported, from 1.
void reset_checkin_counter(SQLite::Database& db) {
  std::optional<std::int64_t> highest;
  {
    SQLite::Statement q(db, "SELECT MAX(id) FROM checkins");
    if (q.executeStep() && !q.getColumn(0).isNull()) highest = q.getColumn(0).getInt64();
  }
  // sqlite_sequence holds the AUTOINCREMENT counter, so the next id is one above the stored seq.
  // Imported ids 4, 9 and 15 give seq 15 and a next check-in id of 16. With no check-ins the row
  // stays absent and numbering restarts at 1.
  db.exec("DELETE FROM sqlite_sequence WHERE name = 'checkins'");
  if (highest) {
    SQLite::Statement q(db, "INSERT INTO sqlite_sequence (name, seq) VALUES ('checkins', ?1)");
    q.bind(1, *highest);
    q.exec();
  }
}

// The loop binds ?6 to ?8 itself; ?1 to ?5, the id among them, are bound by bind_task_fields.
void insert_tasks(SQLite::Database& db, const std::vector<Task>& tasks) {
  SQLite::Statement q(db,
                      "INSERT INTO tasks (id, title, notes, due_date, priority, completed_at, "
                      "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  for (const Task& t : tasks) {
    bind_task_fields(q, t);
    bind_optional(q, 6, t.completed_at);
    q.bindNoCopy(7, t.created_at);
    q.bindNoCopy(8, t.updated_at);
    q.exec();
    q.reset();
  }
}

// The pauses and period notes are the backup's alone among the tables it carries: only the backup
// reads them all at once and writes them with the file's values.

// Every pause, by start date and id.
std::vector<Pause> read_all_pauses(SQLite::Database& db) {
  SQLite::Statement q(db,
                      "SELECT id, challenge_id, start_date, end_date, created_at, updated_at "
                      "FROM pauses ORDER BY start_date ASC, id ASC");
  // A stored pause date that does not parse stops the whole read with a database error rather than
  // being skipped, so no pause is silently left out of a backup.
  auto date_of = [](const SQLite::Column& c) {
    const std::string text = c.getString();
    const std::optional<Date> d = parse_date(text);
    if (!d) throw AppError::db("invalid date in pauses: " + text);
    return *d;
  };
  std::vector<Pause> out;
  while (q.executeStep()) {
    Pause p;
    p.id = q.getColumn(0).getString();
    // A NULL challenge id or end date stays unset in the Pause, and insert_pauses writes the same
    // NULL back.
    if (!q.getColumn(1).isNull()) p.challenge_id = q.getColumn(1).getString();
    p.start = date_of(q.getColumn(2));
    if (!q.getColumn(3).isNull()) p.end = date_of(q.getColumn(3));
    p.created_at = q.getColumn(4).getString();
    p.updated_at = q.getColumn(5).getString();
    out.push_back(std::move(p));
  }
  return out;
}

// Every period note, by challenge id and period index.
std::vector<PeriodNote> read_all_period_notes(SQLite::Database& db) {
  SQLite::Statement q(db,
                      "SELECT challenge_id, period_index, note, updated_at FROM period_notes "
                      "ORDER BY challenge_id ASC, period_index ASC");
  std::vector<PeriodNote> out;
  while (q.executeStep()) {
    out.push_back({q.getColumn(0).getString(), q.getColumn(1).getInt64(),
                   q.getColumn(2).getString(), q.getColumn(3).getString()});
  }
  return out;
}

void insert_pauses(SQLite::Database& db, const std::vector<Pause>& pauses) {
  SQLite::Statement q(db,
                      "INSERT INTO pauses (id, challenge_id, start_date, end_date, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (const Pause& p : pauses) {
    q.bindNoCopy(1, p.id);
    bind_optional(q, 2, p.challenge_id);
    // Dates go back as the text format_date writes, mirroring the parse in read_all_pauses; bind
    // copies the temporary string.
    q.bind(3, format_date(p.start));
    bind_optional(q, 4, p.end ? std::optional(format_date(*p.end)) : std::nullopt);
    q.bindNoCopy(5, p.created_at);
    q.bindNoCopy(6, p.updated_at);
    q.exec();
    q.reset();
  }
}

// Notes are stored trimmed, as the notes entered by hand are.
void insert_period_notes(SQLite::Database& db, const std::vector<PeriodNote>& notes) {
  SQLite::Statement q(db,
                      "INSERT INTO period_notes (challenge_id, period_index, note, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4)");
  for (const PeriodNote& n : notes) {
    q.bindNoCopy(1, n.challenge_id);
    q.bind(2, n.period_index);
    q.bind(3, std::string(trim_unicode(n.note)));
    q.bindNoCopy(4, n.updated_at);
    q.exec();
    q.reset();
  }
}

// Creates the folder only when it is not already a directory and limits the new folder to its
// owner (mode 0700, replacing any other bits). An existing folder keeps its permissions. Any
// failure becomes a Spanish io error naming the folder.
void create_backups_dir(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  fs::create_directories(dir, ec);
  if (!ec) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) {
    throw AppError::io("No se pudo crear la carpeta de copias de seguridad '" + dir.string() +
                       "': " + ec.message() + ".");
  }
}

}  // namespace

// The tasks come from list_tasks and are then ordered by sort_tasks as seen from `today`. The
// version is computed last from the gathered data, so it always matches what was read.
BackupFile read_current_backup(SQLite::Database& db, Date today, std::string_view exported_at,
                               std::string_view app_version) {
  BackupFile file;
  file.format = kBackupFormat;
  file.exported_at = exported_at;
  file.app_version = app_version;
  BackupData& d = file.data;
  d.challenges = list_challenges(db, ChallengeFilter::All);
  d.checkins = list_all_checkins(db);
  d.tasks = list_tasks(db, TaskFilter::All);
  sort_tasks(d.tasks, today);
  const Settings settings = read_settings(db);
  // Only these three preferences go into the file; other settings keys stay out of it.
  d.settings = {settings.theme, settings.notifications_enabled, settings.reminder_time};
  d.pauses = read_all_pauses(db);
  d.period_notes = read_all_period_notes(db);
  file.version = backup_version_for(d);
  return file;
}

Json to_json(const ExportSummary& s) {
  Json out = Json::object();
  out["path"] = s.path;
  out["bytes"] = s.bytes;
  out["challenges"] = s.challenges;
  out["checkins"] = s.checkins;
  out["tasks"] = s.tasks;
  return out;
}

Json to_json(const ImportSummary& s) {
  Json out = Json::object();
  out["challenges"] = s.challenges;
  out["checkins"] = s.checkins;
  out["tasks"] = s.tasks;
  return out;
}

WrittenBackup write_backup_file(const BackupFile& backup, const fs::path& target,
                                SizeLimit size_limit, InvalidText invalid_text) {
  // A relative directory is taken relative to the working directory, like the target itself.
  std::optional<AtomicFile> file;
  // Creating the temporary file is the first step that can fail; its error names the folder the
  // temporary file was to go in.
  try {
    file.emplace(target, config::kBackupTempPrefix, config::kBackupTempSuffix, 0600);
  } catch (const std::system_error& e) {
    throw AppError::io("No se pudo crear el archivo temporal de la copia en '" +
                       folder_of(target).string() + "': " + e.code().message() + ".");
  }
  FileSink sink(*file);
  WrittenBackup written;
  // A text the writer refuses and a failed write of the temporary file both become io errors. The
  // count of replaced texts is taken only after finish has run.
  try {
    PrettyJsonWriter writer(sink, invalid_text);
    write_backup(writer, backup);
    writer.finish();
    written.replaced_texts = writer.replaced_texts();
  } catch (const JsonTextError& e) {
    throw AppError::io("No se pudo escribir la copia de seguridad: " + std::string(e.what()) + ".");
  } catch (const std::system_error& e) {
    throw AppError::io("No se pudo escribir la copia de seguridad: " + e.code().message() + ".");
  }
  struct stat st {};
  // The trailing newline is written first, then the data is synced, and only then does fstat read
  // the size. The size therefore covers every byte, the newline included: a 1,000-byte JSON body
  // reports 1,001 bytes.
  try {
    sink.write("\n");
    file->sync();
    if (::fstat(file->fd(), &st) != 0) throw std::system_error(errno, std::system_category());
    file->close();
  } catch (const std::system_error& e) {
    throw AppError::io(e.code().message());
  }
  written.bytes = st.st_size;
  // The size is checked on the complete file but before commit, so an oversized export throws
  // while the target is still untouched. Safety copies pass SizeLimit::Ignored and never stop
  // here.
  if (size_limit == SizeLimit::Enforced && written.bytes > kMaxBackupBytes) {
    throw oversized_export_error(written.bytes);
  }
  try {
    file->commit();
  } catch (const std::system_error& e) {
    throw AppError::io("No se pudo guardar la copia en '" + target.string() +
                       "': " + e.code().message() + ".");
  }
  return written;
}

ExportSummary export_backup(SQLite::Database& db, const std::string& target, Date today,
                            std::string_view exported_at, std::string_view app_version) {
  // The extension is checked before any reading, so a wrong target fails at once. The read runs in
  // a transaction of its own so that every table comes from one snapshot, and that transaction
  // ends before the slower file write. The record counts are checked on the data read, before a
  // byte is written.
  const fs::path path(target);
  const std::string file_name = path.filename().string();
  check_json_extension(file_name);
  BackupFile backup;
  {
    SQLite::Transaction read(db);
    backup = read_current_backup(db, today, exported_at, app_version);
    read.commit();
  }
  const BackupData& data = backup.data;
  check_record_counts(data.challenges.size(), data.checkins.size(), data.tasks.size(),
                      data.pauses.size(), data.period_notes.size());
  ExportSummary s;
  s.path = target;
  s.bytes = write_backup_file(backup, path, SizeLimit::Enforced).bytes;
  s.challenges = static_cast<std::int64_t>(data.challenges.size());
  s.checkins = static_cast<std::int64_t>(data.checkins.size());
  s.tasks = static_cast<std::int64_t>(data.tasks.size());
  // The log carries the label made from the file name, not the full target path.
  log::info(kLogTarget, "backup exported",
            {{"file", backup_file_label(file_name)},
             {"bytes", s.bytes},
             {"challenges", s.challenges},
             {"checkins", s.checkins},
             {"tasks", s.tasks}});
  return s;
}

BackupFile read_backup_file(const std::string& path, Date today) {
  // The first stat rejects a missing, non-regular or oversized path before anything is opened. The
  // fstat on the descriptor repeats the type check, because the path may name another file by the
  // time it is opened.
  check_json_extension(fs::path(path).filename().string());
  auto unreadable = [&path](int error) {
    return AppError::io("No se pudo leer la copia '" + path + "': " + os_error_text(error) + ".");
  };
  auto not_a_file = [] {
    return AppError(ErrorCode::Validation,
                    "La ruta indicada no es un archivo de copia de seguridad.");
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw unreadable(errno);
  if (!S_ISREG(st.st_mode)) throw not_a_file();
  if (st.st_size > kMaxBackupBytes) throw oversized_import_error();

  // Non-blocking, so that a path swapped for a pipe since the check cannot hang the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw unreadable(errno);
  std::string bytes;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw not_a_file();
  } else {
    // One byte more than the limit is enough to know the file has grown past it. The buffer
    // follows the file's size (and one byte, to see it grew), not the limit: a small file costs
    // little memory however large the limit.
    const auto most = static_cast<std::size_t>(kMaxBackupBytes) + 1;
    // With a 1,000-byte file the buffer starts at 1,001 bytes: the first read fills 1,000, the
    // next returns 0 and the loop ends with 1,000 used. If the file grew to 1,500 meanwhile, the
    // full buffer doubles to 2,002 and reading goes on. A file past the limit stops at limit plus
    // one byte and is refused below.
    bytes.resize(std::min(static_cast<std::size_t>(st.st_size) + 1, most));
    std::size_t used = 0;
    while (used < most) {
      if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, most));
      const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
      // A read interrupted by a signal is retried. Any other error, EAGAIN from the non-blocking
      // descriptor included, is kept and ends the loop, as end of file does.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
  }
  ::close(fd);
  // Errors are raised only after the descriptor is closed. A size past the limit here means the
  // file grew after the first stat.
  if (error != 0) throw unreadable(error);
  if (static_cast<std::int64_t>(bytes.size()) > kMaxBackupBytes) throw oversized_import_error();

  // Parsing and every check work on the bytes already in memory, so later changes to the file
  // cannot affect them.
  BackupFile file = parse_backup(bytes);
  std::string().swap(bytes);  // the records hold their own copies
  check_backup(file);
  check_backup_rollover(file.data, today);
  return file;
}

// Only challenges, check-ins and tasks are counted; pauses and period notes are not reported.
BackupContents contents_of(const BackupFile& backup) {
  const BackupData& data = backup.data;
  return {backup.exported_at, backup.app_version, static_cast<std::int64_t>(data.challenges.size()),
          static_cast<std::int64_t>(data.checkins.size()),
          static_cast<std::int64_t>(data.tasks.size())};
}

Json to_json(const BackupContents& c) {
  Json out = Json::object();
  out["exportedAt"] = c.exported_at;
  out["appVersion"] = c.app_version;
  out["challenges"] = c.challenges;
  out["checkins"] = c.checkins;
  out["tasks"] = c.tasks;
  return out;
}

std::string write_safety_copy(SQLite::Database& db, const SafetyCopyPlace& place,
                              std::string_view timestamp, std::string_view app_version) {
  std::string name;
  std::int64_t replaced_texts = 0;
  try {
    create_backups_dir(place.dir);
    // Under the import's write lock no other import can pick the same name meanwhile.
    for (int sequence = 1;; ++sequence) {
      // Sequences 1, 2, 3 and on are tried until lstat reports ENOENT. Using lstat makes even a
      // dangling symbolic link count as taken. Any other lstat failure ends the search with an io
      // error.
      name = safety_copy_name(place.today, place.time, sequence);
      struct stat st {};
      if (::lstat((place.dir / name).c_str(), &st) == 0) continue;
      if (errno == ENOENT) break;
      throw AppError::io("No se pudo crear el archivo temporal de la copia en '" +
                         place.dir.string() + "': " + os_error_text(errno) + ".");
    }
    // The data is written with no size limit and with invalid text replaced, so neither large nor
    // damaged stored data can stop the copy.
    const BackupFile current = read_current_backup(db, place.today, timestamp, app_version);
    replaced_texts =
        write_backup_file(current, place.dir / name, SizeLimit::Ignored, InvalidText::Replace)
            .replaced_texts;
  } catch (const AppError& e) {
    if (e.code() == ErrorCode::Io) throw;
    throw AppError::io("No se pudo guardar la copia de seguridad de los datos actuales: " +
                       e.message());
  } catch (const SQLite::Exception& e) {
    throw AppError::io("No se pudo guardar la copia de seguridad de los datos actuales: " +
                       std::string(e.what()) + ".");
  }
  if (replaced_texts > 0) {
    log::warn(kLogTarget, "invalid text replaced in the safety copy",
              {{"file", name}, {"texts", replaced_texts}});
  }
  log::info(kLogTarget, "safety copy written", {{"file", name}});
  return name;
}

void prune_safety_copies(const SafetyCopyPlace& place) {
  std::vector<std::string> names;
  std::error_code ec;
  // Entries whose type cannot be read are skipped. The imported file is compared with
  // fs::equivalent, so another spelling of the same path still matches it. safety_copies_to_remove
  // then picks which of the remaining names go, keeping kSafetyCopiesKept.
  for (fs::directory_iterator it(place.dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code skip;
    if (!it->is_regular_file(skip) || fs::equivalent(it->path(), place.source, skip)) continue;
    names.push_back(it->path().filename().string());
  }
  // A listing that fails partway deletes nothing, since the names gathered may be incomplete.
  if (ec) {
    log::warn(kLogTarget, "could not list the safety copies", {{"error", ec.message()}});
    return;
  }
  // The source is not among the names, so it neither goes nor counts.
  const std::size_t keep = kSafetyCopiesKept;
  for (const std::string& name : safety_copies_to_remove(names, keep)) {
    // fs::remove returning false without an error code means the file no longer existed, which is
    // logged as already gone.
    if (fs::remove(place.dir / name, ec)) {
      log::debug(kLogTarget, "old safety copy deleted", {{"file", name}});
    } else {
      log::warn(kLogTarget, "could not delete an old safety copy",
                {{"file", name}, {"error", ec ? ec.message() : std::string("already gone")}});
    }
  }
}

namespace {

// The secondary indexes of `table` (those made by CREATE INDEX, not the ones behind its keys and
// UNIQUE constraints), dropped before a bulk replacement; returns the statements that made them.
// Built again afterwards, each index costs one sort instead of a tree insert for every deleted
// and inserted row. Inside the caller's transaction: a failure rolls the drop back too.
std::vector<std::string> drop_secondary_indexes(SQLite::Database& db, std::string_view table) {
  std::vector<std::pair<std::string, std::string>> found;
  {
    SQLite::Statement q(db,
                        "SELECT name, sql FROM sqlite_master "
                        "WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL");
    q.bind(1, std::string(table));
    // All rows are collected and the query is finished before any DROP, so sqlite_master does not
    // change under a running statement.
    while (q.executeStep())
      found.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
  }
  std::vector<std::string> statements;
  for (auto& [name, sql] : found) {
    std::string quoted;
    // The name is quoted as an identifier with each double quote doubled: an index named a"b is
    // dropped as "a""b".
    for (char ch : name) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    db.exec("DROP INDEX \"" + quoted + "\"");
    statements.push_back(std::move(sql));
  }
  return statements;
}

void create_indexes(SQLite::Database& db, const std::vector<std::string>& statements) {
  // Each saved CREATE INDEX runs as it was. If one fails, the exception reaches the caller's
  // transaction, which rolls back the whole import.
  for (const std::string& sql : statements) db.exec(sql);
}

}  // namespace

ImportSummary replace_with_backup(SQLite::Database& db, const BackupFile& backup,
                                  std::string_view file_label, Date today,
                                  std::string_view timestamp, const SafetyCopyPlace& safety,
                                  std::string_view app_version) {
  // This connection lives for the import only: a larger page cache keeps the index pages of a
  // large replacement in memory instead of spilling them to the write-ahead log mid-transaction.
  db.exec("PRAGMA cache_size = -32768");
  // IMMEDIATE takes the write lock at once, so no other writer can change the data between the
  // safety copy and the replacement. If anything below throws, the uncommitted transaction is
  // rolled back when `tx` is destroyed.
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  // Inside the write lock, so the copy holds exactly the data the import replaces.
  write_safety_copy(db, safety, timestamp, app_version);
  const BackupData& data = backup.data;

  // The indexes are dropped before the deletes so that neither the deletes nor the inserts update
  // them row by row. They are rebuilt after the last insert, so the rollover below runs with them
  // in place.
  const std::vector<std::string> checkin_indexes = drop_secondary_indexes(db, "checkins");
  const std::vector<std::string> task_indexes = drop_secondary_indexes(db, "tasks");
  // The tables that hold a challenge_id are emptied before challenges, and below the challenges
  // are inserted before the rows that name them.
  db.exec("DELETE FROM period_notes");
  db.exec("DELETE FROM pauses");
  db.exec("DELETE FROM checkins");
  db.exec("DELETE FROM challenges");
  db.exec("DELETE FROM tasks");
  {
    // Only the backed-up preferences and the stored last rollover day are deleted; every other
    // settings key survives the import.
    SQLite::Statement q(db,
                        "DELETE FROM settings WHERE key IN ('theme', 'notifications_enabled', "
                        "'reminder_time', ?1)");
    q.bind(1, std::string(settings_key::kLastRolloverOn));
    q.exec();
  }
  insert_challenges(db, data.challenges);
  insert_checkins(db, data.checkins);
  // Runs after insert_checkins, since it reads MAX(id) of the imported rows.
  reset_checkin_counter(db);
  insert_tasks(db, data.tasks);
  insert_pauses(db, data.pauses);
  insert_period_notes(db, data.period_notes);
  create_indexes(db, checkin_indexes);
  create_indexes(db, task_indexes);
  write_setting(db, settings_key::kTheme, std::string(to_string(data.settings.theme)), timestamp);
  // The reminder stays off until the user turns it on again, whatever the file says.
  write_setting(db, settings_key::kNotificationsEnabled, false, timestamp);
  write_setting(db, settings_key::kReminderTime, data.settings.reminder_time, timestamp);
  // The rollover works on the imported data inside the same transaction, so a failure there also
  // undoes the replacement.
  const RolloverResult rollover = rollover_core(db, today, timestamp);
  tx.commit();
  // Only now: a failed import never deletes a copy, not even the file it was importing.
  prune_safety_copies(safety);

  ImportSummary s;
  // The counts reported are those of the file's data, not a new query of the database.
  s.challenges = static_cast<std::int64_t>(data.challenges.size());
  s.checkins = static_cast<std::int64_t>(data.checkins.size());
  s.tasks = static_cast<std::int64_t>(data.tasks.size());
  log::info(kLogTarget, "backup imported",
            {{"file", file_label},
             {"challenges", s.challenges},
             {"checkins", s.checkins},
             {"tasks", s.tasks},
             {"periods_marked", rollover.periods_marked}});
  return s;
}

}  // namespace brivel
