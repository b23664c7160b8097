#pragma once

#include "app/setup.hpp"

namespace brivel {

// The one-shot start-up work, on its own thread: stale temporary files of safety copies deleted
// (remove_stale_temporaries), the rollover for today, a first today snapshot and the "startup
// summary" record. Failures are logged, never thrown.
void run_startup_worker(AppHandle& app, const Clock& clock, StartupTimes times);

}  // namespace brivel
