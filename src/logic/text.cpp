#include "logic/text.hpp"

#include <optional>

#include "base/utf8.hpp"

namespace brivel {
namespace {

// The length in bytes of the character at `text[i]` (1 for a byte outside any valid sequence) and
// whether it is white space.
std::size_t next_char(std::string_view text, std::size_t i, bool& space) {
  const std::optional<CodePoint> c = decode_utf8(text, i);
  space = c && is_white_space(c->value);
  return c ? c->length : 1;
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    bool space = false;
    std::size_t len = next_char(text, begin, space);
    if (!space) break;
    begin += len;
  }
  // Scan forward, remembering where the last non-space character ended.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    bool space = false;
    i += next_char(text, i, space);
    if (!space) end = i;
  }
  return text.substr(begin, end - begin);
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    bool space = false;
    i += next_char(text, i, space);
  }
  return count;
}

}  // namespace brivel
