#pragma once

#include <cstdint>
#include <optional>

#include "base/app_error.hpp"

namespace brivel {

// done ÷ total × 100 in single precision; none when total is 0.
std::optional<float> percentage(std::int64_t done, std::int64_t total);

// The JSON number of a single-precision value: the shortest decimal that reads back as the same
// 32-bit float, always with a fractional part (66.66667, 75.0); null for none.
Json percent_json(std::optional<float> value);

}  // namespace brivel
