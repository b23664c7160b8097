// JSON text as the shells write it.
#pragma once

#include <string>

#include "base/app_error.hpp"

namespace brivel {

// The compact text of `value`. A string that is not valid UTF-8 (stored text is never checked:
// another tool may have written it) has each invalid byte written as U+FFFD, so writing a result
// never fails.
std::string json_text(const Json& value);

}  // namespace brivel
