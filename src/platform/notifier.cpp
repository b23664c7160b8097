/*
 * Gives the two text forms of NotificationPermission and finds or registers the application's
 * notifier.
 */
#include "platform/notifier.hpp"

#include "lib/app_handle.hpp"

namespace brivel {

std::string_view to_string(NotificationPermission permission) noexcept {
  switch (permission) {
    case NotificationPermission::Granted:
      return "granted";
    case NotificationPermission::Denied:
      return "denied";
    case NotificationPermission::Unsupported:
      return "unsupported";
    case NotificationPermission::Unknown:
      return "unknown";
  }
  // Reached only for a value outside the four enumerators, which falls back to the unknown word.
  return "unknown";
}

std::string_view variant_name(NotificationPermission permission) noexcept {
  switch (permission) {
    case NotificationPermission::Granted:
      return "Granted";
    case NotificationPermission::Denied:
      return "Denied";
    case NotificationPermission::Unsupported:
      return "Unsupported";
    case NotificationPermission::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

std::shared_ptr<Notifier> notifier_of(AppHandle& app) {
  if (auto registered = app.try_state<Notifier>()) return registered;
  // Two threads may get here at once; manage keeps whichever came first.
  app.manage<Notifier>(make_desktop_notifier());
  // The notifier is read back rather than the new one returned, so every caller gets the one that
  // was actually kept.
  return app.try_state<Notifier>();
}

}  // namespace brivel
