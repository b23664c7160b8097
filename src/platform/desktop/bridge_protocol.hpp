// What travels between the page's bridge (window.__BRIVEL__) and the shell, apart from GTK.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "commands/router.hpp"
#include "logic/app_error.hpp"

namespace brivel::desktop {

// One call from the page, decoded from its script message:
//   {"kind":"invoke","name":N,"args":"<JSON text>"}   a command through the router
//   {"kind":"dialog.save","defaultName":S}            the native save picker
//   {"kind":"dialog.open"}                            the native open picker
//   {"kind":"process.restart"}                        start the program afresh
//   {"kind":"resources.close","rid":N}                drop an entry of the resource table
struct BridgeCall {
  enum class Kind { Invoke, SaveDialog, OpenDialog, Restart, CloseResource };
  Kind kind = Kind::Invoke;
  std::string name;            // Invoke
  std::string args;            // Invoke: JSON text, decoded by the router's rules
  std::string default_name;    // SaveDialog
  std::uint32_t resource = 0;  // CloseResource
};

// Throws DecodeError when `message` is not one of the calls above.
BridgeCall decode_call(const Json& message);

// The envelopes every reply travels in; the page resolves with `value` or rejects with `error`.
// `return_error_message` of the message reply carries only text, hence the envelope.
Json reply_value(Json value);  // {"ok":true,"value":value}
Json reply_error(Json error);  // {"ok":false,"error":error}: an AppError object or a plain string

// The reply for a finished command: its result, its AppError object, or the plain text of an
// argument-decoding failure.
Json reply_for(const CallOutcome& outcome);

// A command found and its arguments parsed, ready to run on the thread it asks for.
struct PreparedInvoke {
  const Command* command;
  Json args;
};

// Looks up the command and parses its argument text. The error is the reply to send at once:
// "unknown command: NAME" or the parser's message, both as plain strings.
std::expected<PreparedInvoke, Json> prepare_invoke(const BridgeCall& call);

}  // namespace brivel::desktop
