// The desktop notification service, as the reminder and the permission command see it.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace brivel {

class AppHandle;

// What the service says about showing notifications. JSON words: "granted", "denied",
// "unsupported", "unknown".
enum class NotificationPermission { Granted, Denied, Unsupported, Unknown };

std::string_view to_string(NotificationPermission permission) noexcept;
// The capitalised form of log records: "Granted", "Denied", "Unsupported", "Unknown".
std::string_view variant_name(NotificationPermission permission) noexcept;

// Shows notifications. Implemented on the desktop by the session's notification daemon and
// faked by tests. Callable from any thread.
class Notifier {
 public:
  virtual ~Notifier() = default;

  // Shows one notification at once. The error is the service's own text, to be reported after
  // "no se pudo enviar la notificación: ".
  virtual std::expected<void, std::string> show(std::string_view title, std::string_view body) = 0;

  // Whether notifications may be shown. Asking never prompts the user.
  virtual NotificationPermission permission() = 0;
};

// The freedesktop notification service on the session bus. Nothing touches the bus before the
// first `show`, so creating one is cheap and cannot fail.
std::shared_ptr<Notifier> make_desktop_notifier();

// The notifier registered with `app`. When none is registered yet, the desktop notifier is
// registered first; a shell or a test that registers its own before keeps it.
std::shared_ptr<Notifier> notifier_of(AppHandle& app);

}  // namespace brivel
