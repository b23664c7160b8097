/*
 * Turns the page's script messages into BridgeCall values and wraps results in the reply envelope.
 * decode_call checks a message by its "kind". For an invoke, prepare_invoke then finds the command
 * and parses its argument text, and reply_for turns the command's outcome into the envelope sent
 * back.
 */
#include "platform/desktop/bridge_protocol.hpp"

#include <limits>

#include "commands/args.hpp"

namespace brivel::desktop {

BridgeCall decode_call(const Json& message) {
  ObjectReader reader(message, "bridge call");
  const auto kind = reader.required<std::string>("kind");
  BridgeCall call;
  if (kind == "invoke") {
    call.kind = BridgeCall::Kind::Invoke;
    call.name = reader.required<std::string>("name");
    // Missing "args" text defaults to "{}", so the command receives an empty object.
    call.args = reader.optional<std::string>("args").value_or("{}");
  } else if (kind == "dialog.save") {
    call.kind = BridgeCall::Kind::SaveDialog;
    call.default_name = reader.optional<std::string>("defaultName").value_or("");
  } else if (kind == "dialog.open") {
    call.kind = BridgeCall::Kind::OpenDialog;
  } else if (kind == "process.restart") {
    call.kind = BridgeCall::Kind::Restart;
  } else if (kind == "resources.close") {
    call.kind = BridgeCall::Kind::CloseResource;
    const auto rid = reader.required<std::int64_t>("rid");
    // The id is read as a signed 64-bit number, so negative values and values above 2^32-1 are
    // rejected here instead of being wrapped by the cast below.
    if (rid < 0 || rid > std::numeric_limits<std::uint32_t>::max()) {
      throw DecodeError("invalid resource id " + std::to_string(rid));
    }
    call.resource = static_cast<std::uint32_t>(rid);
  } else {
    throw DecodeError("unknown bridge call: " + kind);
  }
  return call;
}

Json reply_value(Json value) {
  Json out = Json::object();
  out["ok"] = true;
  out["value"] = std::move(value);
  return out;
}

Json reply_error(Json error) {
  Json out = Json::object();
  out["ok"] = false;
  out["error"] = std::move(error);
  return out;
}

Json reply_for(const CallOutcome& outcome) {
  switch (outcome.kind) {
    case CallOutcome::Kind::Ok:
      return reply_value(outcome.value);
    case CallOutcome::Kind::Error:
      return reply_error(outcome.value);
    case CallOutcome::Kind::Plain:
      return reply_error(outcome.plain);
  }
  return reply_error("unknown outcome");
}

std::expected<PreparedInvoke, Json> prepare_invoke(const BridgeCall& call) {
  const Command* command = find_command(call.name);
  if (command == nullptr) return std::unexpected(reply_error("unknown command: " + call.name));
  try {
    // A parse failure becomes a plain-string error reply, the same form as an unknown command.
    return PreparedInvoke{command, parse_arguments(call.args)};
  } catch (const DecodeError& e) {
    return std::unexpected(reply_error(e.what()));
  }
}

}  // namespace brivel::desktop
