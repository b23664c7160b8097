#pragma once

#include "commands/router.hpp"
#include "platform/notifier.hpp"

namespace brivel::commands {

struct NotificationPermissionReport {
  NotificationPermission status = NotificationPermission::Unknown;
  bool notifications_enabled = false;
};

// The permission of the application's notifier and the stored `notifications_enabled`. Changes
// nothing. Throws AppError: the unavailable database, or a settings read failure.
NotificationPermissionReport notification_permission(AppHandle& app);

// No arguments. {"status": "granted" | "denied" | "unsupported" | "unknown",
// "notificationsEnabled": bool}. The settings view turns notifications on only after "granted".
Json ensure_notification_permission(const CommandContext& context, const Args& args);

// The start-up probe: notification_permission, logged as "startup notification permission
// probe" (or "... failed" with the error). Never throws; the outcome changes nothing.
void probe_notification_permission(AppHandle& app);

}  // namespace brivel::commands
