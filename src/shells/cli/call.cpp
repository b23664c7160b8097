/*
 * Runs commands from the command line, either one command named with its arguments or a batch of
 * JSON lines read from a stream. Both paths build a CliHandle that sends events to a text sink,
 * start the application state for the data directory, and hand each request to call_command with a
 * system clock. run_call reports through exit codes and writes the result or error JSON to out;
 * run_batch answers each input line with one JSON line holding "ok" or "error", interleaved with
 * event lines on the same stream.
 */
#include "shells/cli/call.hpp"

#include <functional>
#include <istream>
#include <mutex>
#include <ostream>
#include <streambuf>

#include "app/setup.hpp"
#include "base/json_text.hpp"
#include "commands/router.hpp"
#include "lib/app_handle.hpp"
#include "lib/clock.hpp"

namespace brivel::cli {
namespace {

// The command line has no window; events are written where the caller asked.
class CliHandle final : public AppHandle {
 public:
  explicit CliHandle(std::function<void(std::string_view, const Json&)> sink)
      : sink_(std::move(sink)) {}

  void emit(std::string_view event, const Json& payload) override {
    // The lock serializes sink calls so that the lines of two events cannot interleave on the
    // shared stream.
    std::lock_guard lock(mutex_);
    sink_(event, payload);
  }
  // No window exists here, whatever name is asked for.
  bool has_window(std::string_view) const override { return false; }

 private:
  std::mutex mutex_;
  std::function<void(std::string_view, const Json&)> sink_;  // guarded by mutex_
};

// Opens the database and registers the state; a failure, whatever it is, comes back as the
// AppError the command surface reports it with.
std::optional<AppError> start(AppHandle& app, const std::filesystem::path& data_dir) {
  try {
    StartupTimes times;
    init_state(app, data_dir, times);
    return std::nullopt;
  } catch (const AppError& e) {
    return e;
  } catch (const std::exception& e) {
    // Any other standard exception becomes a database error with its message.
    return AppError::db(e.what());
  }
}

enum class LineRead { Line, TooLong, End };

// Reads the next line (without its "\n") into `line`, keeping at most `limit` bytes: a longer
// line is read to its end without being kept.
LineRead read_line(std::istream& in, std::string& line, std::size_t limit) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  bool too_long = false;
  // Reading the stream buffer directly works a character at a time and leaves the stream's state
  // bits untouched.
  for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
    any = true;
    if (c == '\n') return too_long ? LineRead::TooLong : LineRead::Line;
    if (too_long) continue;
    // With limit 4, "abcdef\n" keeps "abcd", hits the limit at "e", clears the text and reads on
    // to the newline, returning TooLong; "abcd\n" fits and returns Line.
    if (line.size() == limit) {
      too_long = true;
      line.clear();
      // Releases the kept bytes so an oversized line does not hold its memory while the rest is
      // skipped.
      line.shrink_to_fit();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  // A last line without "\n" is still returned; End comes only when no character at all was read.
  if (!any) return LineRead::End;
  return too_long ? LineRead::TooLong : LineRead::Line;
}

}  // namespace

int run_call(const std::filesystem::path& data_dir, const std::string& command,
             const std::optional<std::string>& args_json, std::ostream& out, std::ostream& err) {
  const Command* cmd = find_command(command);
  if (cmd == nullptr) {
    err << "unknown command: " << command << '\n';
    // Exit 2 is for usage errors (unknown command, bad arguments, plain failures), 1 for startup
    // or command errors, and 0 for success.
    return 2;
  }
  // Without arguments the command receives an empty object.
  Json args = Json::object();
  if (args_json) {
    try {
      args = parse_arguments(*args_json);
    } catch (const DecodeError& e) {
      err << e.what() << '\n';
      return 2;
    }
  }
  CliHandle app([&err](std::string_view event, const Json& payload) {
    // Events go to err, so out carries only the single result line.
    err << "event " << event << ' ' << json_text(payload) << '\n';
  });
  if (std::optional<AppError> failed = start(app, data_dir)) {
    out << json_text(failed->to_json()) << '\n';
    return 1;
  }
  SystemClock clock;
  CallOutcome outcome = call_command(*cmd, CommandContext{app, clock}, args);
  switch (outcome.kind) {
    case CallOutcome::Kind::Ok:
      out << json_text(outcome.value) << '\n';
      return 0;
    case CallOutcome::Kind::Error:
      out << json_text(outcome.value) << '\n';
      return 1;
    case CallOutcome::Kind::Plain:
      err << outcome.plain << '\n';
      return 2;
  }
  // Reached only for a kind value outside the three listed.
  return 1;
}

int run_batch(const std::filesystem::path& data_dir, std::istream& in, std::ostream& out) {
  CliHandle app([&out](std::string_view event, const Json& payload) {
    Json line = Json::object();
    line["event"] = event;
    line["payload"] = payload;
    out << json_text(line) << '\n';
  });
  if (std::optional<AppError> failed = start(app, data_dir)) {
    Json line = Json::object();
    line["error"] = failed->to_json();
    out << json_text(line) << '\n';
    return 1;
  }
  SystemClock clock;
  CommandContext context{app, clock};
  // Flushing after every line lets a program driving the batch read each answer before it sends
  // the next request.
  auto plain = [&out](const std::string& text) {
    Json line = Json::object();
    line["error"] = text;
    out << json_text(line) << '\n';
    out.flush();
  };
  std::string text;
  // Output nobody receives ends the batch: the next lines may change data, and their answers
  // would be lost too.
  for (LineRead read; out && (read = read_line(in, text, kMaxArgumentBytes)) != LineRead::End;) {
    // The oversized line was read to its end, so reporting it and continuing starts cleanly on the
    // next line.
    if (read == LineRead::TooLong) {
      plain(argument_text_too_long().what());
      continue;
    }
    // Lines of only spaces, tabs or carriage returns get no answer line at all.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json request;
    try {
      request = parse_arguments(text);
    } catch (const DecodeError& e) {
      plain(e.what());
      continue;
    }
    auto name = request.find("cmd");  // end() for anything but an object
    if (name == request.end() || !name->is_string()) {
      plain("each line must be an object with a string \"cmd\"");
      continue;
    }
    const Command* cmd = find_command(name->get_ref<const std::string&>());
    if (cmd == nullptr) {
      plain("unknown command: " + name->get<std::string>());
      continue;
    }
    Json args = Json::object();
    // Whatever value sits under "args" is passed on as given, moved out of the request.
    if (auto given = request.find("args"); given != request.end()) args = std::move(*given);
    CallOutcome outcome = call_command(*cmd, context, args);
    Json line = Json::object();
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
    out << json_text(line) << '\n';
    out.flush();
  }
  // Exit 1 when writing to out failed, which also cut the batch short.
  return out ? 0 : 1;
}

}  // namespace brivel::cli
