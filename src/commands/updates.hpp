#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/router.hpp"
#include "lib/timer.hpp"
#include "platform/updater/updater.hpp"

namespace brivel::commands {

// No arguments. Records the check date, checks for a newer release and answers the
// UpdateCheckResult {status, currentVersion, version, date, notes, rid, message}. A failed check
// is reported in the result (status "error"), never as an AppError.
Json check_updates(const CommandContext& context, const Args& args);

// What a check found: the updater and the newer release, if any; or the failure text.
struct CheckFound {
  std::shared_ptr<updater::Updater> updater;
  std::optional<updater::Release> release;
};
using CheckOutcome = std::expected<CheckFound, std::string>;

// Builds the application's updater and checks. Failures read "No se pudo preparar el
// actualizador: " or "No se pudo comprobar: " followed by the updater's text (which may contain
// the endpoint's address). Never throws.
CheckOutcome perform_check(AppHandle& app);

// Stores today as `last_update_check_on` and then emits "data-changed" {"scope": "settings"}. A
// poisoned lock or a failed write is logged, emits nothing and is otherwise ignored.
void record_check_date(AppHandle& app, const Clock& clock);

// The UpdateCheckResult of an outcome. A failure is logged at WARN with `failure_log` as the
// message and the text, every URL redacted, as the field `message`; a newer release is
// registered in the resource table and its id is the `rid`.
Json check_result(AppHandle& app, CheckOutcome outcome, std::string_view failure_log);

// The automatic check: unless `updates_auto_check` is off or there is no "main" window, checks,
// records the date and emits "update-check" with the result. Never throws.
void run_automatic_check(AppHandle& app, const Clock& clock);

inline constexpr std::chrono::seconds kAutomaticCheckDelay{60};

// Runs the automatic check once, `delay` from now: `timer` wakes it up and hands it to a thread
// of its own, so that the network request never holds up the timer. `app` and `clock` must live
// until the process ends.
void schedule_automatic_check(AppHandle& app, const Clock& clock, Timer& timer,
                              Timer::Clock::duration delay = kAutomaticCheckDelay);

}  // namespace brivel::commands
