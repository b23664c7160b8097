/*
 * Names the three appearance settings and converts them to and from their words through the shared
 * word helpers, whose word table follows the order of the enum's values.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/words.hpp"

namespace brivel {

// The appearance chosen in the settings.
enum class Theme { System, Light, Dark };

inline constexpr std::array<std::string_view, 3> kThemeWords = {"system", "light", "dark"};

inline std::string_view to_string(Theme theme) noexcept { return word_of(kThemeWords, theme); }
inline std::optional<Theme> parse_theme(std::string_view word) noexcept {
  return parse_word<Theme>(kThemeWords, word);
}

}  // namespace brivel
