/*
 * Reads the notifier's permission together with the stored notifications setting. The result is
 * served both as a command answer and as a start-up probe. The probe logs the result, or logs any
 * std::exception as a warning instead of passing it on.
 */
#include "commands/notifications.hpp"

#include <exception>

#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "lib/log.hpp"
#include "repo/settings.hpp"

namespace brivel::commands {

NotificationPermissionReport notification_permission(AppHandle& app) {
  // try_state gives nothing when no AppState is registered, and that is reported as an unavailable
  // database.
  auto state = app.try_state<AppState>();
  if (!state) throw AppError::database_unavailable();
  const bool enabled =
      state->db.with([](SQLite::Database& db) { return read_settings(db).notifications_enabled; });
  return {notifier_of(app)->permission(), enabled};
}

Json ensure_notification_permission(const CommandContext& context, const Args&) {
  const NotificationPermissionReport report = notification_permission(context.app);
  Json out = Json::object();
  out["status"] = to_string(report.status);
  out["notificationsEnabled"] = report.notifications_enabled;
  return out;
}

void probe_notification_permission(AppHandle& app) {
  try {
    const NotificationPermissionReport report = notification_permission(app);
    log::info("brivel_lib", "startup notification permission probe",
              {{"status", variant_name(report.status)},
               {"notifications_enabled", report.notifications_enabled}});
  } catch (const std::exception& e) {
    log::warn("brivel_lib", "startup notification permission probe failed", {{"error", e.what()}});
  }
}

}  // namespace brivel::commands
