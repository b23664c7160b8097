#pragma once

#include <string>
#include <string_view>

namespace brivel {

// Replaces URLs in an error text by "<url>" so that an address never reaches the log.
//
// Repeatedly, on the rest of the text: the first "http://" or "https://", whichever comes first,
// is taken; the text before it is copied and the URL, from its scheme up to (not including) the
// first Unicode white-space character or the end of the text, becomes "<url>". Schemes are
// matched exactly (lower case). Bytes that are not valid UTF-8 never count as white space.
std::string redact_urls(std::string_view text);

// A whole URI as the log may show it: its scheme followed by ":<url>" ("https:<url>",
// "file:<url>"), or "<url>" alone when the text does not start with a scheme (a letter, then
// letters, digits, "+", "-" or ".", then ":"). Nothing after the scheme is kept.
std::string redact_uri(std::string_view uri);

}  // namespace brivel
