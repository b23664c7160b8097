#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/app_error.hpp"
#include "commands/args.hpp"

namespace brivel {

class AppHandle;
class Clock;
struct AppState;

// What a command may use: the shell's handle and the clock. Constant for the call.
struct CommandContext {
  AppHandle& app;
  const Clock& clock;

  // The registered application state. Commands run only after setup registered it; a missing
  // state is reported as the unavailable database.
  AppState& state() const;
};

enum class RunsOn { Main, Async };

using CommandFn = Json (*)(const CommandContext&, const Args&);

struct Command {
  std::string_view name;
  RunsOn runs_on;
  CommandFn run;
};

// Exact, case-sensitive lookup; null for a name the router does not handle.
const Command* find_command(std::string_view name);

// The outcome of one call, as every shell delivers it.
struct CallOutcome {
  enum class Kind { Ok, Error, Plain };
  Kind kind;
  Json value;         // Ok: the result; Error: the AppError's JSON form
  std::string plain;  // Plain: the argument-decoding message

  static CallOutcome ok(Json v) { return {Kind::Ok, std::move(v), {}}; }
  static CallOutcome error(const AppError& e) { return {Kind::Error, e.to_json(), {}}; }
  static CallOutcome plain_text(std::string text) {
    return {Kind::Plain, nullptr, std::move(text)};
  }
};

// Decodes the arguments and runs the command. Never throws: decoding failures become Plain,
// every other failure an AppError (database errors through the one mapping).
CallOutcome call_command(const Command& command, const CommandContext& context, const Json& args);

}  // namespace brivel
