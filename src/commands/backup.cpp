/*
 * Runs each backup command's file and database work through run_backup_worker and turns the
 * summary it returns into JSON. The `path` argument is read on the calling side, while the clock
 * is read inside the worker. Export and import open their own connection from the state's database
 * path. Inspection opens none. Only import emits, and only once the worker has returned, so any
 * failure thrown out of run_backup_worker skips the event.
 */
#include "commands/backup.hpp"

#include <filesystem>

#include "commands/events.hpp"
#include "db/database.hpp"
#include "db/state.hpp"
#include "lib/clock.hpp"
#include "lib/config.hpp"
#include "logic/backup_rules.hpp"
#include "repo/backup.hpp"

namespace brivel::commands {

AppError backup_worker_failed(std::string_view text) {
  // Wraps the worker's failure text in an Io error; run_backup_worker uses it both when the thread
  // cannot start and when the worker ends with an error of another kind.
  return AppError::io("La tarea de copia de seguridad falló: " + std::string(text) + ".");
}

Json export_backup(const CommandContext& context, const Args& args) {
  const std::string path = args.required<std::string>("path");
  const std::filesystem::path db_path = context.state().db_path;
  const Clock& clock = context.clock;
  // The lambda captures `path`, `db_path` and `clock` by reference, which works because
  // run_backup_worker blocks on the future until the worker is done.
  ExportSummary summary = run_backup_worker([&] {
    // Its own connection, so the export never waits for the application's lock.
    db::Opened opened = db::open(db_path);
    const std::string exported_at = clock.now_utc();
    const Date today = clock.today();
    return export_backup(*opened.connection, path, today, exported_at, config::kVersion);
  });
  return to_json(summary);
}

Json import_backup(const CommandContext& context, const Args& args) {
  const std::string path = args.required<std::string>("path");
  const AppState& state = context.state();
  const Clock& clock = context.clock;
  ImportSummary summary = run_backup_worker([&] {
    db::Opened opened = db::open(state.db_path);
    const Date today = clock.today();
    // Everything is checked before the database is touched.
    const BackupFile backup = read_backup_file(path, today);
    const std::string timestamp = clock.now_utc();
    // The safety copy is placed under data_dir/backups and is described by today's date, the local
    // time and the source path.
    const SafetyCopyPlace safety{state.data_dir / "backups", today, clock.local_time(), path};
    return replace_with_backup(*opened.connection, backup,
                               backup_file_label(std::filesystem::path(path).filename().string()),
                               today, timestamp, safety, config::kVersion);
  });
  // The scope is "all" because the import replaced every kind of data.
  emit_data_changed(context.app, "all");
  return to_json(summary);
}

Json inspect_backup(const CommandContext& context, const Args& args) {
  const std::string path = args.required<std::string>("path");
  const Clock& clock = context.clock;
  // No connection: the database plays no part in reading a file.
  BackupContents contents =
      run_backup_worker([&] { return contents_of(read_backup_file(path, clock.today())); });
  return to_json(contents);
}

}  // namespace brivel::commands
