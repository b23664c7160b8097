// The command bridge between the page and the backend: window.__BRIVEL__ in the page, script
// messages with replies underneath, and event delivery to the page's listeners.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"

namespace brivel {
class AppHandle;
class Clock;
}  // namespace brivel

namespace brivel::desktop {

class WorkerPool;

// What the bridge reaches besides the router. Every member outlives the bridge.
struct BridgeServices {
  AppHandle& app;
  const Clock& clock;
  WorkerPool& pool;                           // runs the async commands
  std::function<GtkWindow*()> parent_window;  // for the file pickers; may return null
  std::vector<std::string> argv;              // the program's arguments, for a restart
};

// Answers the page's calls. Main-thread commands, dialogs and the resource table run on the
// GTK main thread, inside the message handler or the dialog's response; async commands run on
// the worker pool. Every reply is given on the main thread, once.
class Bridge {
 public:
  explicit Bridge(BridgeServices services) : services_(std::move(services)) {}
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Adds the page script (at document start, top frame, application pages only) and the
  // message handler to `manager`. The bridge must outlive `manager`. Main thread.
  void install(WebKitUserContentManager* manager);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);

  BridgeServices services_;
};

// Calls the page's listeners of `event` with `payload`, through a fixed function (no text of
// the payload is ever evaluated). Delivery failures (no page, page without the bridge) are
// logged. Main thread.
void deliver_event(WebKitWebView* view, std::string_view event, const Json& payload);

}  // namespace brivel::desktop
