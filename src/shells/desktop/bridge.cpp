#include "shells/desktop/bridge.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/json_text.hpp"
#include "commands/router.hpp"
#include "lib/app_handle.hpp"
#include "lib/log.hpp"
#include "platform/updater/executable.hpp"
#include "shells/desktop/assets.hpp"
#include "shells/desktop/bridge_protocol.hpp"
#include "shells/desktop/dialogs.hpp"
#include "shells/desktop/gobject_ptr.hpp"
#include "shells/desktop/main_thread.hpp"
#include "shells/desktop/worker_pool.hpp"

namespace brivel::desktop {
namespace {

constexpr std::string_view kLogTarget = "brivel_lib::platform::desktop";
constexpr const char* kHandlerName = "brivel";

// Defines window.__BRIVEL__ before any script of the page runs:
//   invoke(name, args) -> Promise: resolves with the command's result; rejects with the AppError
//                         object {code, message, details?}, or with a plain string when the
//                         command is unknown or its arguments cannot be decoded
//   listen(name, handler) -> unlisten(): handler(payload) for every event `name`
//   dialog.save({defaultName}) / dialog.open() -> Promise<string | null>
//   process.restart() -> Promise that settles only when the restart failed
//   resources.close(rid) -> Promise<boolean>
//   updater.downloadAndInstall(rid, onEvent) -> Promise<null>: onEvent({event, data?}) for
//                         Started, each Progress and Finished; rejects with the updater's text
// and window.__BRIVEL_DISPATCH__(name, payloadJson), the shell's way in for events. Each
// listener gets its own copy of the payload; one that throws is reported and the others still
// run.
constexpr const char* kPageScript = R"js((() => {
  'use strict';
  const port = window.webkit.messageHandlers.brivel;
  // Replies come as JSON text (see PendingReply::send).
  const send = (message) =>
    port.postMessage(message).then((text) => {
      const reply = typeof text === 'string' ? JSON.parse(text) : text;
      if (reply !== null && typeof reply === 'object' && reply.ok === true) return reply.value;
      throw reply !== null && typeof reply === 'object' && 'error' in reply ? reply.error : reply;
    });
  const listeners = new Map();
  let nextChannel = 0;
  const report = (error) => {
    if (typeof window.reportError === 'function') window.reportError(error);
    else console.error(error);
  };
  const freeze = (object) => {
    for (const value of Object.values(object)) {
      if (value !== null && typeof value === 'object') freeze(value);
    }
    return Object.freeze(object);
  };
  const listen = (name, handler) => {
    if (typeof handler !== 'function') throw new TypeError('listen needs a function');
    const key = String(name);
    const entry = { handler };
    let entries = listeners.get(key);
    if (entries === undefined) {
      entries = new Set();
      listeners.set(key, entries);
    }
    entries.add(entry);
    return () => {
      const current = listeners.get(key);
      if (current !== undefined && current.delete(entry) && current.size === 0) {
        listeners.delete(key);
      }
    };
  };
  const bridge = freeze({
    invoke(name, args) {
      let text;
      try {
        text = JSON.stringify(args === undefined ? {} : args);
      } catch (error) {
        return Promise.reject(String(error));
      }
      return send({ kind: 'invoke', name: String(name), args: text === undefined ? 'null' : text });
    },
    listen,
    dialog: {
      save(options) {
        const name = options && options.defaultName;
        return send({ kind: 'dialog.save', defaultName: name == null ? '' : String(name) });
      },
      open() {
        return send({ kind: 'dialog.open' });
      },
    },
    process: {
      restart() {
        return send({ kind: 'process.restart' });
      },
    },
    resources: {
      close(rid) {
        return send({ kind: 'resources.close', rid });
      },
    },
    updater: {
      downloadAndInstall(rid, onEvent) {
        // Progress arrives as events on a channel of this call's own, delivered before the reply.
        nextChannel += 1;
        const channel = `brivel:updater-progress:${nextChannel}`;
        const unlisten = listen(channel, (event) => {
          if (typeof onEvent === 'function') onEvent(event);
        });
        return send({ kind: 'updater.install', rid, channel }).finally(unlisten);
      },
    },
  });
  const dispatch = (name, payloadJson) => {
    const entries = listeners.get(name);
    if (entries === undefined) return;
    for (const entry of [...entries]) {
      try {
        entry.handler(JSON.parse(payloadJson));
      } catch (error) {
        report(error);
      }
    }
  };
  const fixed = { value: undefined, writable: false, enumerable: false, configurable: false };
  Object.defineProperty(window, '__BRIVEL__', { ...fixed, value: bridge });
  Object.defineProperty(window, '__BRIVEL_DISPATCH__', { ...fixed, value: dispatch });
})();
)js";

// The body of the function events are delivered through; `name` and `payload` (JSON text) are
// its arguments.
constexpr const char* kDispatchBody =
    "const dispatch = window.__BRIVEL_DISPATCH__;\n"
    "if (typeof dispatch !== 'function') throw new Error('the page has no event bridge');\n"
    "dispatch(name, payload);\n";

// A message the page waits on. Created, answered and destroyed on the main thread only: the
// worker pool moves it back before answering.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply_); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(const Json& envelope) {
    std::string text = json_text(envelope);
    // The page gets the JSON text and parses it itself: a string crosses to the web process in
    // one piece, while a structured value is copied object by object on both sides, which took
    // seconds for a list of thousands of tasks. The value must be built in the message's own
    // context for the page to receive it.
    auto value = adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

void log_first_command(std::string_view name) {
  static bool logged = false;  // main thread only
  if (logged) return;
  logged = true;
  log::debug(kLogTarget, "first command served", {{"command", name}});
}

void on_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::string> event(static_cast<std::string*>(data));
  GError* raw = nullptr;
  auto value = adopt(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  if (error) {
    log::warn("brivel_lib::commands::events", "no se pudo emitir el evento",
              {{"event", *event}, {"error", error->message}});
  }
}

}  // namespace

void Bridge::install(WebKitUserContentManager* manager) {
  const std::string pages = std::string(kAppOrigin) + "/*";
  const gchar* allow[] = {pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-with-reply-received::brivel", G_CALLBACK(on_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* raw_reply, gpointer data) {
  BridgeServices& services = static_cast<Bridge*>(data)->services_;
  auto reply = std::make_shared<PendingReply>(raw_reply, jsc_value_get_context(message));
  BridgeCall call;
  try {
    GCharPtr text(jsc_value_to_json(message, 0));
    call = decode_call_text(text ? text.get() : "null");
  } catch (const std::exception& e) {
    reply->send(reply_error(e.what()));
    return TRUE;
  }

  switch (call.kind) {
    case BridgeCall::Kind::Invoke: {
      log_first_command(call.name);
      auto prepared = prepare_invoke(call);
      if (!prepared) {
        reply->send(prepared.error());
        break;
      }
      if (prepared->command->runs_on == RunsOn::Main) {
        reply->send(reply_for(call_command(
            *prepared->command, CommandContext{services.app, services.clock}, prepared->args)));
        break;
      }
      services.pool.submit([&services, invoke = std::move(*prepared), reply]() mutable {
        Json envelope = reply_for(call_command(
            *invoke.command, CommandContext{services.app, services.clock}, invoke.args));
        // The reply is moved, not copied, so its last reference drops on the main thread.
        run_on_main(
            [reply = std::move(reply), envelope = std::move(envelope)] { reply->send(envelope); });
      });
      break;
    }
    case BridgeCall::Kind::SaveDialog:
    case BridgeCall::Kind::OpenDialog: {
      GtkWindow* parent = services.parent_window ? services.parent_window() : nullptr;
      show_file_dialog(
          parent, call.kind == BridgeCall::Kind::SaveDialog ? FileDialog::Save : FileDialog::Open,
          call.default_name, [reply](std::optional<std::string> path) {
            reply->send(reply_value(path ? Json(*path) : Json(nullptr)));
          });
      break;
    }
    case BridgeCall::Kind::Restart: {
      // The program file, not /proc/self/exe: after an installed update that link names the
      // old, replaced file.
      std::string error = updater::restart(services.argv);
      reply->send(reply_error(AppError::io(error).to_json()));
      break;
    }
    case BridgeCall::Kind::InstallUpdate:
      services.pool.submit([&services, call = std::move(call), reply]() mutable {
        Json envelope = install_update(services.app, call.resource, call.channel);
        run_on_main(
            [reply = std::move(reply), envelope = std::move(envelope)] { reply->send(envelope); });
      });
      break;
    case BridgeCall::Kind::CloseResource:
      reply->send(reply_value(services.app.resources().close(call.resource)));
      break;
  }
  return TRUE;
}

void deliver_event(WebKitWebView* view, std::string_view event, const Json& payload) {
  std::string name(event);
  std::string text = json_text(payload);
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&args, "{sv}", "name", g_variant_new_string(name.c_str()));
  g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(text.c_str()));
  webkit_web_view_call_async_javascript_function(view, kDispatchBody, -1,
                                                 g_variant_builder_end(&args), nullptr, nullptr,
                                                 nullptr, on_delivered, new std::string(name));
}

}  // namespace brivel::desktop
