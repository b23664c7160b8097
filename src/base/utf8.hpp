// UTF-8, the one decoder of the program: the strict rules that stored and exchanged texts must
// follow, decoding scalar values, the Unicode White_Space property, and the repair of text that
// breaks the rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brivel {

// The length of the valid UTF-8 sequence that starts at `text[i]`, or 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

bool is_valid_utf8(std::string_view text);

struct CodePoint {
  char32_t value;
  std::size_t length;  // in bytes
};

// The scalar value whose valid sequence starts at `text[i]`, or none when no valid sequence starts
// there (callers that go on treat that one byte as a character of its own).
std::optional<CodePoint> decode_utf8(std::string_view text, std::size_t i);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// `text` with every byte that does not belong to a valid sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace brivel
