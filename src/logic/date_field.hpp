#pragma once

#include <string>
#include <string_view>

#include "base/date.hpp"

namespace brivel {

// The one check of a date sent in a field (a challenge's dates, a task's due date, a range of the
// statistics): the date, or the Validation error of `field`, "La fecha 'TEXT' no es válida; usa
// el formato AAAA-MM-DD.".
Date check_date_field(const std::string& text, std::string_view field);

}  // namespace brivel
