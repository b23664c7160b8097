#include "logic/percent.hpp"

#include <charconv>
#include <cstdlib>
#include <string>

namespace brivel {

std::optional<float> percentage(std::int64_t done, std::int64_t total) {
  if (total == 0) return std::nullopt;
  return static_cast<float>(done) / static_cast<float>(total) * 100.0f;
}

Json percent_json(std::optional<float> value) {
  if (!value) return nullptr;
  // The JSON writer prints doubles in their shortest form; the double nearest to the float's
  // shortest decimal prints as exactly that decimal.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *value);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

}  // namespace brivel
