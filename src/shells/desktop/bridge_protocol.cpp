/*
 * Turns a page's script message into a BridgeCall, builds the reply envelopes, and runs the work
 * that needs more than the router: preparing an invoke and installing an update. decode_call reads
 * the message's kind and takes only the fields that kind uses, throwing DecodeError for anything
 * else. prepare_invoke then looks up the command and parses its argument text. Replies go out
 * through reply_value or reply_error, and install_update blocks while it streams download progress
 * out through the app as events.
 */
#include "shells/desktop/bridge_protocol.hpp"

#include <limits>

#include "commands/args.hpp"
#include "lib/app_handle.hpp"
#include "lib/log.hpp"
#include "logic/redact.hpp"
#include "platform/updater/updater_error.hpp"

namespace brivel::desktop {
namespace {

// Accepts only ids that fit a uint32: 0 through 4294967295 pass, while -1 or 4294967296 throw
// DecodeError instead of wrapping in the cast below.
std::uint32_t resource_id(ObjectReader& reader) {
  const auto rid = reader.required<std::int64_t>("rid");
  if (rid < 0 || rid > std::numeric_limits<std::uint32_t>::max()) {
    throw DecodeError("invalid resource id " + std::to_string(rid));
  }
  return static_cast<std::uint32_t>(rid);
}

// Merges several lambdas into one callable so that std::visit picks the overload matching the
// event's alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

BridgeCall decode_call(const Json& message) {
  ObjectReader reader(message, "bridge call");
  const auto kind = reader.required<std::string>("kind");
  BridgeCall call;
  if (kind == "invoke") {
    call.kind = BridgeCall::Kind::Invoke;
    call.name = reader.required<std::string>("name");
    // A missing args field becomes the empty object's text, so commands without arguments need not
    // send one.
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
    call.resource = resource_id(reader);
  } else if (kind == "updater.install") {
    call.kind = BridgeCall::Kind::InstallUpdate;
    call.resource = resource_id(reader);
    call.channel = reader.required<std::string>("channel");
    // An empty channel is refused here, before any download starts, since progress events need a
    // name to go out under.
    if (call.channel.empty()) throw DecodeError("empty progress channel");
  } else {
    throw DecodeError("unknown bridge call: " + kind);
  }
  return call;
}

BridgeCall decode_call_text(std::string_view message) {
  return decode_call(parse_message(message));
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
  // Reached only if outcome.kind holds a value outside the three enumerators.
  return reply_error("unknown outcome");
}

Json download_event_json(const updater::DownloadEvent& event) {
  return std::visit(
      Overloaded{
          [](const updater::Started& started) {
            Json data = Json::object();
            // The key is left out, rather than set to null, when the server announced no length.
            if (started.content_length) data["contentLength"] = *started.content_length;
            return Json{{"event", "Started"}, {"data", std::move(data)}};
          },
          [](const updater::Progress& progress) {
            return Json{{"event", "Progress"}, {"data", {{"chunkLength", progress.chunk_length}}}};
          },
          [](const updater::Finished&) {
            return Json{{"event", "Finished"}};
          },
      },
      event);
}

Json install_update(AppHandle& app, std::uint32_t rid, const std::string& channel) {
  constexpr std::string_view kTarget = "brivel_lib::platform::desktop";
  try {
    updater::install_registered(app, rid, [&](const updater::DownloadEvent& event) {
      try {
        // Emit failures are caught inside the callback, so one undelivered progress event does not
        // abort the download.
        app.emit(channel, download_event_json(event));
      } catch (const std::exception& e) {
        log::warn(kTarget, "update progress not delivered", {{"error", e.what()}});
      }
    });
    return reply_value(nullptr);
  } catch (const std::exception& e) {
    // The updater's text names the download's address, which may carry a token.
    log::warn(kTarget, "update install failed", {{"rid", rid}, {"error", redact_urls(e.what())}});
    // A program file this user may not replace: an error value of the install class, whose
    // message the page shows, since classifying the text would only say "try again".
    if (const auto* failure = dynamic_cast<const updater::UpdaterError*>(&e);
        failure != nullptr && failure->kind() == updater::ErrorKind::NotWritable) {
      return reply_error(Json{{"code", "updater_install"}, {"message", e.what()}});
    }
    return reply_error(e.what());
  }
}

std::expected<PreparedInvoke, Json> prepare_invoke(const BridgeCall& call) {
  const Command* command = find_command(call.name);
  if (command == nullptr) return std::unexpected(reply_error("unknown command: " + call.name));
  try {
    return PreparedInvoke{command, parse_arguments(call.args)};
  } catch (const DecodeError& e) {
    return std::unexpected(reply_error(e.what()));
  }
}

}  // namespace brivel::desktop
