// What travels between the page's bridge (window.__BRIVEL__) and the shell, apart from GTK.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/app_error.hpp"
#include "commands/router.hpp"
#include "platform/updater/updater.hpp"

namespace brivel::desktop {

// One call from the page, decoded from its script message:
//   {"kind":"invoke","name":N,"args":"<JSON text>"}   a command through the router
//   {"kind":"dialog.save","defaultName":S}            the native save picker
//   {"kind":"dialog.open"}                            the native open picker
//   {"kind":"process.restart"}                        start the program afresh
//   {"kind":"resources.close","rid":N}                drop an entry of the resource table
//   {"kind":"updater.install","rid":N,"channel":S}    download and install the release registered
//                                                     under N; progress goes out as events S
struct BridgeCall {
  enum class Kind { Invoke, SaveDialog, OpenDialog, Restart, CloseResource, InstallUpdate };
  Kind kind = Kind::Invoke;
  std::string name;            // Invoke
  std::string args;            // Invoke: JSON text, decoded by the router's rules
  std::string default_name;    // SaveDialog
  std::uint32_t resource = 0;  // CloseResource, InstallUpdate
  std::string channel;         // InstallUpdate: the event name its progress is delivered under
};

// Throws DecodeError when `message` is not one of the calls above.
BridgeCall decode_call(const Json& message);

// The same from the script message's JSON text (parse_message): a text over kMaxArgumentBytes,
// the limit of `call`, is refused, and the parse takes time in proportion to the text. Throws
// DecodeError.
BridgeCall decode_call_text(std::string_view message);

// The envelopes every reply travels in; the page resolves with `value` or rejects with `error`.
// `return_error_message` of the message reply carries only text, hence the envelope.
Json reply_value(Json value);  // {"ok":true,"value":value}
Json reply_error(Json error);  // {"ok":false,"error":error}: an AppError object or a plain string

// The reply for a finished command: its result, its AppError object, or the plain text of an
// argument-decoding failure.
Json reply_for(const CallOutcome& outcome);

// A download's progress as the page's onEvent receives it: {"event":"Started","data":
// {"contentLength":N}} (no contentLength when the server announced none), {"event":"Progress",
// "data":{"chunkLength":N}}, {"event":"Finished"}.
Json download_event_json(const updater::DownloadEvent& event);

// Downloads and installs the release registered under `rid`, emitting each progress event
// through `app` as the event `channel` (a refused event is logged; the install goes on). The
// reply: null, or the updater's text, which the page classifies by its words. Blocks for the
// whole download; worker thread.
Json install_update(AppHandle& app, std::uint32_t rid, const std::string& channel);

// A command found and its arguments parsed, ready to run on the thread it asks for.
struct PreparedInvoke {
  const Command* command;
  Json args;
};

// Looks up the command and parses its argument text. The error is the reply to send at once:
// "unknown command: NAME" or the parser's message, both as plain strings.
std::expected<PreparedInvoke, Json> prepare_invoke(const BridgeCall& call);

}  // namespace brivel::desktop
