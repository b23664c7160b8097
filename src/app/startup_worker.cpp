/*
 * Runs the one-shot start-up work on its own thread. With no registered AppState it returns at
 * once. Otherwise it deletes stale backup temporaries, runs the rollover for today and builds a
 * first today snapshot, each inside `db.with`. It ends by logging a summary that adds the open and
 * migrate times from setup. Each step catches its own exception, so a failed rollover still lets
 * the snapshot and the summary run.
 */
#include "app/startup_worker.hpp"

#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "lib/atomic_file.hpp"
#include "lib/clock.hpp"
#include "lib/config.hpp"
#include "lib/log.hpp"
#include "lib/stopwatch.hpp"
#include "repo/rollover.hpp"
#include "repo/today.hpp"

namespace brivel {

namespace {
constexpr std::string_view kTarget = "brivel_lib";
}  // namespace

void run_startup_worker(AppHandle& app, const Clock& clock, StartupTimes times) {
  auto state = app.try_state<AppState>();
  if (!state) return;
  // The date is read once, so the rollover and the snapshot use the same day even if midnight
  // passes between them.
  const Date today = clock.today();
  // Safety copies a killed import left half-written; an export's folder is swept when it is
  // written to again.
  remove_stale_temporaries(state->data_dir / config::kBackupsFolder, config::kBackupTempPrefix,
                           config::kBackupTempSuffix);

  Stopwatch rollover_timer;
  double rollover_ms = 0;
  try {
    // Each step reads the current instant on its own, so the snapshot's `now` is later than the
    // rollover's.
    const std::string now = clock.now_utc();
    RolloverResult r =
        state->db.with([&](SQLite::Database& db) { return rollover_if_due(db, today, now); });
    // The elapsed time is taken on both the success path and the failure path, so the summary
    // always has a rollover figure.
    rollover_ms = rollover_timer.elapsed_ms();
    log::info(kTarget, "startup rollover completed",
              {{"date", format_date(today)},
               {"challenges_scanned", r.challenges_scanned},
               {"periods_marked", r.periods_marked},
               {"rollover_ms", rollover_ms}});
  } catch (const std::exception& e) {
    // On failure this measures the time until the throw, not a full rollover.
    rollover_ms = rollover_timer.elapsed_ms();
    log::warn(kTarget, "startup rollover failed",
              {{"error", e.what()}, {"rollover_ms", rollover_ms}});
  }

  Stopwatch snapshot_timer;
  double snapshot_ms = 0;
  try {
    const std::string now = clock.now_utc();
    TodaySnapshot snapshot =
        state->db.with([&](SQLite::Database& db) { return build_today_snapshot(db, today, now); });
    snapshot_ms = snapshot_timer.elapsed_ms();
    log::info(kTarget, "first snapshot completed",
              {{"snapshot_ms", snapshot_ms},
               {"challenges", snapshot.challenges.total()},
               {"tasks", snapshot.open_tasks.size()}});
  } catch (const std::exception& e) {
    snapshot_ms = snapshot_timer.elapsed_ms();
    log::warn(kTarget, "first snapshot failed",
              {{"error", e.what()}, {"snapshot_ms", snapshot_ms}});
  }

  // The total is the plain sum of the four figures, for example 12 + 3 + 40 + 25 = 80 ms. The file
  // cleanup and the state set-up time are not counted.
  log::info(kTarget, "startup summary",
            {{"open_ms", times.open_ms},
             {"migrate_ms", times.migrate_ms},
             {"rollover_ms", rollover_ms},
             {"snapshot_ms", snapshot_ms},
             {"total_ms", times.open_ms + times.migrate_ms + rollover_ms + snapshot_ms}});
}

}  // namespace brivel
