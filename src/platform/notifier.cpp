#include "platform/notifier.hpp"

#include "lib/app_handle.hpp"

namespace brivel {

std::string_view to_string(NotificationPermission permission) noexcept {
  switch (permission) {
    case NotificationPermission::kGranted:
      return "granted";
    case NotificationPermission::kDenied:
      return "denied";
    case NotificationPermission::kUnsupported:
      return "unsupported";
    case NotificationPermission::kUnknown:
      return "unknown";
  }
  return "unknown";
}

std::string_view variant_name(NotificationPermission permission) noexcept {
  switch (permission) {
    case NotificationPermission::kGranted:
      return "Granted";
    case NotificationPermission::kDenied:
      return "Denied";
    case NotificationPermission::kUnsupported:
      return "Unsupported";
    case NotificationPermission::kUnknown:
      return "Unknown";
  }
  return "Unknown";
}

std::shared_ptr<Notifier> notifier_of(AppHandle& app) {
  if (auto registered = app.try_state<Notifier>()) return registered;
  // Two threads may get here at once; manage keeps whichever came first.
  app.manage<Notifier>(make_desktop_notifier());
  return app.try_state<Notifier>();
}

}  // namespace brivel
