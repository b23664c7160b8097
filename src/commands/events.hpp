#pragma once

#include <string_view>

#include "base/app_error.hpp"

namespace brivel {

class AppHandle;

// Broadcasts an event. A refusal by the shell is logged ("no se pudo emitir el evento") and
// otherwise ignored: an emission failure never fails the operation that emitted.
void emit_event(AppHandle& app, std::string_view event, const Json& payload);

// "data-changed" with {"scope": scope}: "challenges", "tasks", "settings" or "all". Call it after
// the change succeeded and the database lock was released.
void emit_data_changed(AppHandle& app, std::string_view scope);

}  // namespace brivel
