#pragma once

namespace brivel {

class AppHandle;
class Clock;

// The check run when the main window gains focus, on the main thread. Does nothing when the
// application state is not registered. Throws AppError when the check fails; the window logs it
// ("focus day tick failed") and the next focus or minute tick tries again.
void run_focus_day_check(AppHandle& app, const Clock& clock);

}  // namespace brivel
