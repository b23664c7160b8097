/*
 * Emits events through the shell. A std::exception from the shell is logged as a warning with the
 * event name and the message and then swallowed.
 */
#include "commands/events.hpp"

#include <exception>

#include "lib/app_handle.hpp"
#include "lib/log.hpp"

namespace brivel {

void emit_event(AppHandle& app, std::string_view event, const Json& payload) {
  try {
    app.emit(event, payload);
  } catch (const std::exception& e) {
    log::warn("brivel_lib::commands::events", "no se pudo emitir el evento",
              {{"event", event}, {"error", e.what()}});
  }
}

void emit_data_changed(AppHandle& app, std::string_view scope) {
  Json payload = Json::object();
  payload["scope"] = scope;
  emit_event(app, "data-changed", payload);
}

}  // namespace brivel
