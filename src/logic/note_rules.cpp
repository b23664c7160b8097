/*
 * Turns the text sent as a period's note into the note to store. It trims the text, clears the
 * note when nothing is left, and enforces the length limit.
 */
#include "logic/note_rules.hpp"

#include "base/app_error.hpp"
#include "logic/text.hpp"

namespace brivel {

std::optional<std::string> check_period_note(std::string_view text) {
  const std::string_view trimmed = trim_unicode(text);
  if (trimmed.empty()) return std::nullopt;
  // This counts characters after trimming, not bytes.
  if (count_chars(trimmed) > kMaxPeriodNoteChars) {
    throw AppError::validation_field(
        "note",
        "La nota no puede superar los " + std::to_string(kMaxPeriodNoteChars) + " caracteres.");
  }
  return std::string(trimmed);
}

}  // namespace brivel
