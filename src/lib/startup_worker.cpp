/*
 * Runs once at startup. It returns when no AppState is registered; otherwise it reads today's date
 * once and logs the open and migrate times with their sum.
 */
#include "lib/startup_worker.hpp"

#include "lib/state.hpp"
#include "platform/app_handle.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"

namespace brivel {

void run_startup_worker(AppHandle& app, const Clock& clock, StartupTimes times) {
  auto state = app.try_state<AppState>();
  if (!state) return;
  [[maybe_unused]] const auto today = clock.today();

  log::info("brivel_lib", "startup summary",
            {{"open_ms", times.open_ms},
             {"migrate_ms", times.migrate_ms},
             {"total_ms", times.open_ms + times.migrate_ms}});
}

}  // namespace brivel
