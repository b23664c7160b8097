/*
 * Writes compact JSON, replacing invalid UTF-8 bytes so writing never fails.
 */
#include "base/json_text.hpp"

namespace brivel {

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace brivel
