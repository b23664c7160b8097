/*
 * Turns the text of a date field into a Date, or throws the Validation error of that field when
 * parse_date rejects it.
 */
#include "logic/date_field.hpp"

#include "base/app_error.hpp"

namespace brivel {

Date check_date_field(const std::string& text, std::string_view field) {
  auto date = parse_date(text);
  if (!date) {
    throw AppError::validation_field(
        field, "La fecha '" + text + "' no es válida; usa el formato AAAA-MM-DD.");
  }
  return *date;
}

}  // namespace brivel
