/*
 * Runs the missed-period rollover at most once per local day and tells the window when the day has
 * changed. run_day_check reads the stored date of the last rollover inside db.with. When that date
 * differs from today, it runs rollover_if_due, emits a day-changed event and logs the counts. A
 * loop that checks every minute drives it until the app state is gone, and a focus check drives it
 * too.
 */
#include "notify/day_tick.hpp"

#include <chrono>
#include <exception>
#include <thread>

#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "lib/clock.hpp"
#include "lib/log.hpp"
#include "repo/rollover.hpp"
#include "repo/settings.hpp"

namespace brivel {
namespace {

constexpr std::string_view kTarget = "brivel_lib::notify::day_tick";
constexpr std::chrono::seconds kTickInterval{60};

bool rolled_over_on(SQLite::Database& db, Date today) {
  std::optional<Json> last = read_setting_value(db, settings_key::kLastRolloverOn);
  // A missing or non-text setting counts as not rolled over, so the rollover runs.
  if (!last || !last->is_string()) return false;
  return parse_date(last->get<std::string>()) == today;
}

}  // namespace

DayCheck run_day_check(AppHandle& app, AppState& state, Date today, std::string_view timestamp) {
  // The date check and the rollover run inside the same db.with call.
  std::optional<RolloverResult> rolled = state.db.with([&](SQLite::Database& db) {
    return rolled_over_on(db, today) ? std::nullopt
                                     : std::optional(rollover_if_due(db, today, timestamp));
  });
  // Already rolled over today: no event and no log.
  if (!rolled) return DayCheck::NoChange;
  const std::string date = format_date(today);
  Json payload = Json::object();
  payload["date"] = date;
  emit_event(app, "day-changed", payload);
  log::info(kTarget, "day tick rolled over",
            {{"date", date},
             {"challenges_scanned", rolled->challenges_scanned},
             {"periods_marked", rolled->periods_marked}});
  return DayCheck::RolledOver;
}

bool run_minute_day_check(AppHandle& app, const Clock& clock) {
  auto state = app.try_state<AppState>();
  if (!state) return false;
  // Errors are logged and the loop goes on; only a missing app state stops it.
  try {
    run_day_check(app, *state, clock.today(), clock.now_utc());
  } catch (const std::exception& e) {
    log::warn(kTarget, "day tick failed", {{"error", e.what()}});
  }
  return true;
}

void run_day_tick_loop(AppHandle& app, const Clock& clock) {
  // Sleeps first, so the first check comes one interval after the loop starts.
  do {
    std::this_thread::sleep_for(kTickInterval);
  } while (run_minute_day_check(app, clock));
}

void run_focus_day_check(AppHandle& app, const Clock& clock) {
  auto state = app.try_state<AppState>();
  if (!state) return;
  // Unlike the minute check, errors from here reach the caller.
  run_day_check(app, *state, clock.today(), clock.now_utc());
}

}  // namespace brivel
