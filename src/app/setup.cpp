/*
 * Starts a running application: opens the database with db::open, copies its open and migrate
 * timings into StartupTimes, and registers AppState with the handle. It then starts detached
 * threads for the start-up worker, the day tick loop and the reminder loop, probes notification
 * permission and schedules the automatic update check. init_state has to run before the threads
 * start, because the worker looks AppState up on the handle and does nothing when none is
 * registered.
 */
#include "app/setup.hpp"

#include "app/startup_worker.hpp"
#include "commands/notifications.hpp"
#include "commands/updates.hpp"
#include "db/database.hpp"
#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "lib/config.hpp"
#include "lib/log.hpp"
#include "lib/stopwatch.hpp"
#include "lib/threads.hpp"
#include "lib/timer.hpp"
#include "notify/day_tick.hpp"
#include "notify/scheduler.hpp"

namespace brivel {

std::shared_ptr<AppState> init_state(AppHandle& app, const std::filesystem::path& data_dir,
                                     StartupTimes& times) {
  Stopwatch state_timer;
  // The database file always sits directly in `data_dir`, and the same path is handed to AppState.
  std::filesystem::path db_path = data_dir / config::kDatabaseFile;
  db::Opened opened = db::open(db_path);
  times.open_ms = opened.open_ms;
  times.migrate_ms = opened.migrate_ms;
  log::info("brivel_lib", "application state initialized",
            {{"database", config::kDatabaseFile},
             {"open_ms", opened.open_ms},
             {"migrate_ms", opened.migrate_ms},
             {"state_init_ms", state_timer.elapsed_ms()}});
  app.manage(std::make_shared<AppState>(data_dir, db_path, std::move(opened.connection)));
  // Returns what the handle holds rather than the pointer just built, so if a state was already
  // registered the caller gets that earlier one.
  return app.try_state<AppState>();
}

void setup(AppHandle& app, const Clock& clock, const std::filesystem::path& data_dir) {
  StartupTimes times;
  init_state(app, data_dir, times);
  // `times` is captured by value because the local dies when setup returns; `app` and `clock` are
  // captured by reference, which is why they must outlive the process's threads.
  spawn_detached([&app, &clock, times] { run_startup_worker(app, clock, times); });
  commands::probe_notification_permission(app);
  spawn_detached([&app, &clock] { run_day_tick_loop(app, clock); });
  spawn_detached([&app, &clock] { run_reminder_loop(app, clock); });
  commands::schedule_automatic_check(app, clock, shared_timer());
}

}  // namespace brivel
