// The words of an enum, in one table per enum: writing, parsing and the backup reader's checks
// all read the same table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace brivel {

// The word of `value` in a table listing the words of an enum in the order of its values.
template <class E, std::size_t N>
constexpr std::string_view word_of(const std::array<std::string_view, N>& words, E value) noexcept {
  return words[static_cast<std::size_t>(value)];
}

// The value whose word is `word` (exact: case-sensitive, no spaces), or none.
template <class E, std::size_t N>
constexpr std::optional<E> parse_word(const std::array<std::string_view, N>& words,
                                      std::string_view word) noexcept {
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == word) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace brivel
