#pragma once

#include <cstddef>
#include <string_view>

namespace brivel {

// `text` without leading and trailing Unicode white space (the White_Space property: ASCII
// spaces and controls \t..\r, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000). Invalid UTF-8 bytes are kept as they are.
std::string_view trim_unicode(std::string_view text);

// The number of Unicode scalar values in UTF-8 `text` (an invalid byte counts as one).
std::size_t count_chars(std::string_view text);

}  // namespace brivel
