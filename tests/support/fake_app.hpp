// An application handle that records the events it is asked to emit, with a registered state on
// a fresh database in a temporary directory.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/setup.hpp"
#include "commands/router.hpp"
#include "db/state.hpp"
#include "lib/app_handle.hpp"
#include "support/fixed_clock.hpp"
#include "support/temp_dir.hpp"

namespace brivel::testing {

struct RecordedEvent {
  std::string name;
  Json payload;
  bool operator==(const RecordedEvent&) const = default;
};

class FakeApp final : public AppHandle {
 public:
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    if (refuse_events) throw std::runtime_error("window closed");
    events_.push_back({std::string(event), payload});
  }
  bool has_window(std::string_view label) const override { return window && label == "main"; }

  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  bool refuse_events = false;
  bool window = false;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

// A database in a temporary directory, a fake handle with the state registered, a fixed clock,
// and `call` to run commands through the router as a shell would.
class CommandFixture {
 public:
  CommandFixture() {
    StartupTimes times;
    state = init_state(app, dir.path(), times);
  }

  CallOutcome call(std::string_view name, const Json& args = Json::object()) {
    const Command* command = find_command(name);
    if (command == nullptr) throw std::runtime_error("no command " + std::string(name));
    return call_command(*command, CommandContext{app, clock}, args);
  }

  // The result of a call that must succeed.
  Json ok(std::string_view name, const Json& args = Json::object()) {
    CallOutcome out = call(name, args);
    if (out.kind != CallOutcome::Kind::Ok) {
      throw std::runtime_error(
          std::string(name) +
          " failed: " + (out.kind == CallOutcome::Kind::Plain ? out.plain : out.value.dump()));
    }
    return out.value;
  }

  // The AppError JSON of a call that must fail with one.
  Json error(std::string_view name, const Json& args = Json::object()) {
    CallOutcome out = call(name, args);
    if (out.kind != CallOutcome::Kind::Error) {
      throw std::runtime_error(
          std::string(name) + " did not fail with an AppError: " +
          (out.kind == CallOutcome::Kind::Plain ? out.plain : out.value.dump()));
    }
    return out.value;
  }

  TempDir dir;
  FakeApp app;
  FixedClock clock;
  std::shared_ptr<AppState> state;
};

}  // namespace brivel::testing
