// A notifier that records what it is asked to show, and fails or reports a permission on demand.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/notifier.hpp"

namespace brivel::testing {

struct ShownNotification {
  std::string title;
  std::string body;
  bool operator==(const ShownNotification&) const = default;
};

class FakeNotifier final : public Notifier {
 public:
  explicit FakeNotifier(NotificationPermission permission = NotificationPermission::Granted)
      : permission_(permission) {}

  std::expected<void, std::string> show(std::string_view title, std::string_view body) override {
    std::lock_guard lock(mutex_);
    if (failure_) return std::unexpected(*failure_);
    shown_.push_back({std::string(title), std::string(body)});
    return {};
  }

  NotificationPermission permission() override { return permission_; }

  // From now on every show fails with `text` (none: succeeds again).
  void fail_with(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
  }

  std::vector<ShownNotification> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  const NotificationPermission permission_;
  mutable std::mutex mutex_;
  std::optional<std::string> failure_;    // guarded by mutex_
  std::vector<ShownNotification> shown_;  // guarded by mutex_
};

}  // namespace brivel::testing
