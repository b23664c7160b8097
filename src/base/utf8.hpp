// UTF-8 as the stored and exchanged texts must be: the strict decoding rules, and the repair of
// text that breaks them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brivel {

// The length of the valid UTF-8 sequence that starts at `text[i]`, or 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

bool is_valid_utf8(std::string_view text);

// `text` with every byte that does not belong to a valid sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace brivel
