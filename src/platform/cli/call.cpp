/*
 * Runs router commands from the command line, either as one call (run_call) or as a stream of JSON
 * lines (run_batch). Both open the application state through init_state with a CliHandle, whose
 * sink decides where events go. Both run commands through call_command with the system clock.
 * run_call writes the result to `out` and events and failures to `err`, and signals the outcome by
 * exit code. run_batch writes one JSON object per input line to `out`, events included, and
 * carries on after bad lines.
 */
#include "platform/cli/call.hpp"

#include <functional>
#include <istream>
#include <mutex>
#include <ostream>

#include "commands/router.hpp"
#include "lib/setup.hpp"
#include "platform/app_handle.hpp"
#include "platform/clock.hpp"

namespace brivel::cli {
namespace {

// The command line has no window; events are written where the caller asked.
class CliHandle final : public AppHandle {
 public:
  explicit CliHandle(std::function<void(std::string_view, const Json&)> sink)
      : sink_(std::move(sink)) {}

  void emit(std::string_view event, const Json& payload) override {
    // The lock serializes calls to the sink, so events emitted from more than one thread do not
    // interleave on the stream.
    std::lock_guard lock(mutex_);
    sink_(event, payload);
  }
  bool has_window(std::string_view) const override { return false; }

 private:
  std::mutex mutex_;
  std::function<void(std::string_view, const Json&)> sink_;  // guarded by mutex_
};

}  // namespace

int run_call(const std::filesystem::path& data_dir, const std::string& command,
             const std::optional<std::string>& args_json, std::ostream& out, std::ostream& err) {
  // Exit codes: 2 for a usage problem (unknown command, unparseable arguments, a plain decoding
  // outcome), 1 for a database that will not open or a command error, 0 for success.
  const Command* cmd = find_command(command);
  if (cmd == nullptr) {
    err << "unknown command: " << command << '\n';
    return 2;
  }
  // Without argument text the command receives an empty object, not null.
  Json args = Json::object();
  if (args_json) {
    try {
      args = parse_arguments(*args_json);
    } catch (const DecodeError& e) {
      err << e.what() << '\n';
      return 2;
    }
  }
  // Events go to `err` as "event NAME JSON", which keeps `out` for the single result line.
  CliHandle app([&err](std::string_view event, const Json& payload) {
    err << "event " << event << ' ' << payload.dump() << '\n';
  });
  try {
    StartupTimes times;
    init_state(app, data_dir, times);
  } catch (const AppError& e) {
    err << "failed to open the Brivel database: " << e.what() << '\n';
    return 1;
  }
  SystemClock clock;
  CallOutcome outcome = call_command(*cmd, CommandContext{app, clock}, args);
  switch (outcome.kind) {
    case CallOutcome::Kind::Ok:
      out << outcome.value.dump() << '\n';
      return 0;
    case CallOutcome::Kind::Error:
      out << outcome.value.dump() << '\n';
      return 1;
    case CallOutcome::Kind::Plain:
      err << outcome.plain << '\n';
      return 2;
  }
  return 1;
}

int run_batch(const std::filesystem::path& data_dir, std::istream& in, std::ostream& out,
              std::ostream& err) {
  // Events share `out` with replies, each as an object with "event" and "payload", so a reader
  // tells them apart by key.
  CliHandle app([&out](std::string_view event, const Json& payload) {
    Json line = Json::object();
    line["event"] = event;
    line["payload"] = payload;
    out << line.dump() << '\n';
  });
  try {
    StartupTimes times;
    init_state(app, data_dir, times);
  } catch (const AppError& e) {
    err << "failed to open the Brivel database: " << e.what() << '\n';
    return 1;
  }
  SystemClock clock;
  CommandContext context{app, clock};
  auto plain = [&out](const std::string& text) {
    Json line = Json::object();
    line["error"] = text;
    out << line.dump() << '\n';
  };
  std::string text;
  while (std::getline(in, text)) {
    // Lines of only spaces, tabs or carriage returns get no reply. Every other line gets exactly
    // one reply line, plus any events it emits.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json request;
    try {
      request = parse_arguments(text);
    } catch (const DecodeError& e) {
      plain(e.what());
      continue;
    }
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
      plain("each line must be an object with a string \"cmd\"");
      continue;
    }
    const std::string name = request["cmd"].get<std::string>();
    const Command* cmd = find_command(name);
    if (cmd == nullptr) {
      plain("unknown command: " + name);
      continue;
    }
    // A missing "args" becomes an empty object. A present one is passed on as it is, whatever its
    // type, for call_command to check.
    Json args = request.contains("args") ? request["args"] : Json::object();
    CallOutcome outcome = call_command(*cmd, context, args);
    Json line = Json::object();
    // Both error kinds use the key "error": one holds the structured AppError value, the other the
    // plain text.
    switch (outcome.kind) {
      case CallOutcome::Kind::Ok:
        line["ok"] = std::move(outcome.value);
        break;
      case CallOutcome::Kind::Error:
        line["error"] = std::move(outcome.value);
        break;
      case CallOutcome::Kind::Plain:
        line["error"] = outcome.plain;
        break;
    }
    out << line.dump() << '\n';
    // Flushing after each reply lets a process at the other end of a pipe read it before it sends
    // the next line.
    out.flush();
  }
  // At end of input batch mode returns 0, because failures were already reported line by line.
  return 0;
}

}  // namespace brivel::cli
