// The desktop notifier on libnotify: the freedesktop notification protocol over the session bus.
// libnotify needs GLib and GIO only, so the backend stays free of GTK.

#include <libnotify/notify.h>

#include <memory>
#include <mutex>

#include "lib/config.hpp"
#include "platform/notifier.hpp"

namespace brivel {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

// The error as the daemon or the bus reported it. A remote D-Bus error reads
// "org.freedesktop.DBus.Error.ServiceUnknown: The name ... was not provided ...", without the
// "GDBus.Error:" prefix GLib uses to carry the name.
std::string describe(GError* error) {
  if (error == nullptr) return "the notification service refused the notification";
  if (!g_dbus_error_is_remote_error(error)) return error->message;
  std::unique_ptr<gchar, decltype(&g_free)> name(g_dbus_error_get_remote_error(error), &g_free);
  std::unique_ptr<GError, GErrorFree> copy(g_error_copy(error));
  g_dbus_error_strip_remote_error(copy.get());
  return std::string(name.get()) + ": " + copy->message;
}

class LibnotifyNotifier final : public Notifier {
 public:
  std::expected<void, std::string> show(std::string_view title, std::string_view body) override {
    // libnotify's initialisation is not thread-safe; one lock covers it and the call.
    std::lock_guard lock(mutex_);
    if (!notify_is_initted() && !notify_init(std::string(config::kProductName).c_str())) {
      return std::unexpected("the notification library could not be initialised");
    }
    // The application's icon, and the desktop entry it belongs to (servers take the name and
    // icon of the entry from it, and group the notification with the application).
    const std::string app_id(config::kBundleId);
    std::unique_ptr<NotifyNotification, GObjectUnref> notification(notify_notification_new(
        std::string(title).c_str(), std::string(body).c_str(), app_id.c_str()));
    notify_notification_set_hint(notification.get(), "desktop-entry",
                                 g_variant_new_string(app_id.c_str()));
    GError* raw_error = nullptr;
    if (!notify_notification_show(notification.get(), &raw_error)) {
      std::unique_ptr<GError, GErrorFree> error(raw_error);
      return std::unexpected(describe(error.get()));
    }
    return {};
  }

  // The freedesktop protocol has no permission to ask for: a session that runs a notification
  // daemon shows what it is sent.
  NotificationPermission permission() override { return NotificationPermission::kGranted; }

 private:
  std::mutex mutex_;
};

}  // namespace

std::shared_ptr<Notifier> make_desktop_notifier() { return std::make_shared<LibnotifyNotifier>(); }

}  // namespace brivel
