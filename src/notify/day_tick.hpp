// Noticing a new local date while the application runs: the rollover for that date, then
// "day-changed" for the front end. Two triggers share the one check: a thread that wakes every
// minute, and the main window gaining focus.
#pragma once

#include <string_view>

#include "base/date.hpp"

namespace brivel {

class AppHandle;
class Clock;
struct AppState;

enum class DayCheck { NoChange, RolledOver };

// When `last_rollover_on` is not `today` (a missing value, a non-string or a non-date counts as
// no date), runs the gated rollover for `today` under the database lock, then, without the lock,
// emits "day-changed" with {"date": today} and logs "day tick rolled over". The stored date is
// the only state, so a date is announced at most once, whichever trigger comes first; a date
// another caller (start-up, the today snapshot, the reminder) has rolled over is not announced.
// Throws AppError (a poisoned lock, an unreadable setting, a failed rollover); nothing is then
// emitted or changed.
DayCheck run_day_check(AppHandle& app, AppState& state, Date today, std::string_view timestamp);

// One wake of the minute thread: false when the application state is gone (the thread ends).
// A failed check is logged ("day tick failed") and the next minute tries again.
bool run_minute_day_check(AppHandle& app, const Clock& clock);

// The minute thread's body: sleep 60 s, then check. The first check comes a minute after start,
// since start-up has rolled over for its own date. It runs until the process ends; it returns only
// when a check finds the application state unregistered, which only tests do.
void run_day_tick_loop(AppHandle& app, const Clock& clock);

// The check run when the main window gains focus, on the main thread. Does nothing when the
// application state is not registered. Throws AppError when the check fails; the window logs it
// ("focus day tick failed") and the next focus or minute tick tries again.
void run_focus_day_check(AppHandle& app, const Clock& clock);

}  // namespace brivel
