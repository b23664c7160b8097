#pragma once

#include <exception>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "commands/router.hpp"
#include "db/errors.hpp"

namespace brivel::commands {

// `path`: the target file (extension json). Writes every challenge, check-in, task and the
// backed-up preferences there atomically and answers the export summary {path, bytes,
// challenges, checkins, tasks}. Emits nothing.
Json export_backup(const CommandContext& context, const Args& args);

// `path`: a backup file (extension json). Checks it completely, writes a safety copy of the
// current data into the folder "backups" of the data directory, replaces all data with the
// file's in one transaction and answers {challenges, checkins, tasks}; then emits
// "data-changed" {"scope": "all"}. A failure changes nothing and emits nothing.
Json import_backup(const CommandContext& context, const Args& args);

// `path`: a backup file. Reads and checks it exactly as import_backup does (the same failures
// for the same file) and answers what it holds: {exportedAt, appVersion, challenges, checkins,
// tasks}. Writes nothing and emits nothing.
Json inspect_backup(const CommandContext& context, const Args& args);

// "La tarea de copia de seguridad falló: TEXT.": the worker delivered no result.
AppError backup_worker_failed(std::string_view text);

// Runs `work` on a thread of its own and waits for what it delivers. An AppError or a database
// error is the result's failure and passes through (the latter mapped); anything else that ends
// the worker (a bug, exhausted memory, a thread that cannot start) means it delivered no result,
// reported with backup_worker_failed.
template <class F>
auto run_backup_worker(F&& work) -> std::invoke_result_t<F> {
  std::future<std::invoke_result_t<F>> result;
  try {
    result = std::async(std::launch::async, std::forward<F>(work));
  } catch (const std::system_error& e) {
    throw backup_worker_failed(e.what());
  }
  return db::at_boundary([&] { return result.get(); },
                         [] { throw backup_worker_failed(db::failure_text()); });
}

}  // namespace brivel::commands
