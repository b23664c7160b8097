// The rule of a note on a period.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brivel {

// The longest note on a period, in characters after trimming.
inline constexpr std::size_t kMaxPeriodNoteChars = 500;

// The note to store for `text`: trimmed, none when that leaves nothing (the note is cleared).
// Throws the Validation error of `note` when it is longer than kMaxPeriodNoteChars.
std::optional<std::string> check_period_note(std::string_view text);

}  // namespace brivel
