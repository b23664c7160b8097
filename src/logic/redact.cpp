#include "logic/redact.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace brivel {
namespace {

// The code point that starts at `at` and its length in bytes, or none for an invalid sequence.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};

std::optional<Decoded> decode_utf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) return Decoded{lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  return Decoded{cp, length};
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The end of the URL that starts at `from`: the offset of the first white-space character, or the
// end of the text.
std::size_t url_end(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size()) {
    std::optional<Decoded> d = decode_utf8(text, i);
    if (!d) {
      ++i;
      continue;
    }
    if (is_white_space(d->code_point)) return i;
    i += d->length;
  }
  return i;
}

}  // namespace

std::string redact_urls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (true) {
    const std::size_t start = std::min(text.find("http://"), text.find("https://"));
    if (start == std::string_view::npos) {
      out += text;
      return out;
    }
    out += text.substr(0, start);
    out += "<url>";
    text.remove_prefix(url_end(text, start));
  }
}

std::string redact_uri(std::string_view uri) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto scheme_char = [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 || !letter(uri[0]) ||
      !std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(colon), scheme_char)) {
    return "<url>";
  }
  return std::string(uri.substr(0, colon)) + ":<url>";
}

}  // namespace brivel
