#include "logic/redact.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/utf8.hpp"

namespace brivel {
namespace {

// The end of the URL that starts at `from`: the offset of the first white-space character, or the
// end of the text.
std::size_t url_end(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size()) {
    const std::optional<CodePoint> c = decode_utf8(text, i);
    // An invalid byte advances the scan by one, so the loop always moves forward and such a byte
    // never ends the URL.
    if (!c) {
      ++i;
      continue;
    }
    if (is_white_space(c->value)) return i;
    i += c->length;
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
    // Drops the copied prefix and the URL together, so the next search starts at the white space
    // after the URL.
    text.remove_prefix(url_end(text, start));
  }
}

std::string redact_uri(std::string_view uri) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto scheme_char = [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  const std::size_t colon = uri.find(':');
  // No colon, a leading colon, a non-letter first character or any non-scheme character before the
  // colon (e.g. "/tmp:x") yields the bare placeholder.
  if (colon == std::string_view::npos || colon == 0 || !letter(uri[0]) ||
      !std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(colon), scheme_char)) {
    return "<url>";
  }
  return std::string(uri.substr(0, colon)) + ":<url>";
}

}  // namespace brivel
