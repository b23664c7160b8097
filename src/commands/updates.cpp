/*
 * Checks for application updates, both on request and on a background schedule. perform_check
 * builds an updater and asks it for a release, folding every failure into an error text.
 * check_result turns that outcome into fixed-shape JSON, logs failures with URLs redacted, and
 * registers a found release under an rid. The manual command records the check date before
 * checking. The automatic path first honours the auto-check setting and the presence of the main
 * window, then checks, records the date, and emits the result as "update-check".
 * schedule_automatic_check starts that path on a detached thread after a delay.
 */
#include "commands/updates.hpp"

#include <exception>
#include <utility>

#include "base/date.hpp"
#include "commands/events.hpp"
#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "lib/clock.hpp"
#include "lib/config.hpp"
#include "lib/log.hpp"
#include "lib/threads.hpp"
#include "logic/redact.hpp"
#include "repo/settings.hpp"

namespace brivel::commands {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::commands::updates";
constexpr std::string_view kCheckFailed = "No se pudo comprobar";
constexpr std::string_view kRecordFailed =
    "no se pudo registrar la fecha de la última comprobación";

// Every key present, in the order of the contract; the caller fills in what it knows.
Json empty_result(std::string_view status, std::string_view current_version) {
  Json result = Json::object();
  result["status"] = status;
  result["currentVersion"] = current_version;
  result["version"] = nullptr;
  result["date"] = nullptr;
  result["notes"] = nullptr;
  result["rid"] = nullptr;
  result["message"] = nullptr;
  return result;
}

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// The status selects the wording; "uptodate" and any other status fall through to the generic
// message.
std::string_view emission_failure_message(const Json& result) {
  const Json& status = result["status"];
  if (status == "available") return "no se pudo emitir el aviso de actualización";
  if (status == "error") return "no se pudo emitir el error de actualización";
  return "no se pudo emitir el estado de actualización";
}

// Whether the automatic check may go on: off only when the settings were read and say so. A
// poisoned lock stops it; settings that cannot be read count as on.
bool automatic_check_allowed(AppState& state) {
  // A lock already poisoned stops the check without trying to read.
  if (state.db.poisoned()) return false;
  try {
    return state.db.with([](SQLite::Database& db) { return read_settings(db); }).updates_auto_check;
  } catch (...) {
    // Checking poisoned again separates the two failures: a read that poisoned the lock stops the
    // check, while any other read failure lets it proceed.
    return !state.db.poisoned();
  }
}

}  // namespace

CheckOutcome perform_check(AppHandle& app) {
  std::shared_ptr<updater::Updater> updater;
  try {
    updater = updater::build_updater(app);
    // A null updater is treated like a build exception and gets the same error prefix.
    if (!updater) throw std::runtime_error("no updater was built");
  } catch (const std::exception& e) {
    return std::unexpected(std::string("No se pudo preparar el actualizador: ") + e.what());
  }
  try {
    std::optional<updater::Release> release = updater->check();
    // An empty release means up to date. The updater travels with the result so check_result can
    // register a found release with it.
    return CheckFound{std::move(updater), std::move(release)};
  } catch (const std::exception& e) {
    return std::unexpected(std::string("No se pudo comprobar: ") + e.what());
  }
}

void record_check_date(AppHandle& app, const Clock& clock) {
  const std::string today = format_date(clock.today());
  const std::string now = clock.now_utc();
  std::shared_ptr<AppState> state = app.try_state<AppState>();
  // Without a registered state nothing is recorded and nothing is logged; a poisoned lock is
  // logged and skipped.
  if (!state) return;
  if (state->db.poisoned()) {
    log::warn(kLogTarget, kRecordFailed);
    return;
  }
  try {
    state->db.with([&](SQLite::Database& db) {
      write_setting(db, settings_key::kLastUpdateCheckOn, today, now);
    });
  } catch (const std::exception& e) {
    log::warn(kLogTarget, kRecordFailed, {{"error", e.what()}});
    return;
  }
  // The event is sent only after the date was stored.
  emit_data_changed(app, "settings");
}

Json check_result(AppHandle& app, CheckOutcome outcome, std::string_view failure_log) {
  if (!outcome) {
    log::warn(kLogTarget, failure_log, {{"message", redact_urls(outcome.error())}});
    // The caller sees only the fixed message; the detail goes to the log with URLs redacted.
    Json result = empty_result("error", config::kVersion);
    result["message"] = kCheckFailed;
    return result;
  }
  if (!outcome->release) return empty_result("uptodate", config::kVersion);
  const updater::Release& release = *outcome->release;
  // currentVersion comes from the release when one is available and from config::kVersion
  // otherwise.
  Json result = empty_result("available", release.current_version);
  result["version"] = release.version;
  result["date"] = optional_text(release.date);
  result["notes"] = optional_text(release.notes);
  result["rid"] = updater::register_release(app, std::move(outcome->updater), release);
  return result;
}

Json check_updates(const CommandContext& context, const Args&) {
  // The date is recorded before the check, so a failed manual check still counts as checked.
  if (context.app.try_state<AppState>()) record_check_date(context.app, context.clock);
  return check_result(context.app, perform_check(context.app),
                      "comprobación de actualizaciones fallida");
}

void run_automatic_check(AppHandle& app, const Clock& clock) {
  try {
    std::shared_ptr<AppState> state = app.try_state<AppState>();
    if (!state || !automatic_check_allowed(*state)) return;
    if (!app.has_window(config::kWindowLabel)) return;
    CheckOutcome outcome = perform_check(app);
    // The state is fetched again after the check, and the date is recorded only if it is still
    // registered.
    if (app.try_state<AppState>()) record_check_date(app, clock);
    Json result =
        check_result(app, std::move(outcome), "comprobación automática de actualizaciones fallida");
    try {
      // A failed emission is logged with wording that matches the status and is not retried.
      app.emit("update-check", result);
    } catch (const std::exception& e) {
      log::warn(kLogTarget, emission_failure_message(result), {{"error", e.what()}});
    }
  } catch (const std::exception& e) {
    // Only a bug or exhausted memory gets here; the task ends like any background work.
    log::warn(kLogTarget, "automatic update check failed", {{"error", e.what()}});
  }
}

void schedule_automatic_check(AppHandle& app, const Clock& clock, Timer& timer,
                              Timer::Clock::duration delay) {
  // app and clock are captured by reference, so both must outlive the timer callback and the
  // detached thread it spawns.
  timer.after(delay, [&app, &clock] {
    spawn_detached([&app, &clock] { run_automatic_check(app, clock); });
  });
}

}  // namespace brivel::commands
