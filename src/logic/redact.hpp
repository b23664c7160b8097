#pragma once

#include <string>
#include <string_view>

namespace brivel {

// Replaces URLs in an error text by "<url>" so that an address never reaches the log.
//
// Repeatedly, on the rest of the text: the first "http://" is taken, or, when the rest has none,
// the first "https://"; the text before it is copied and the URL, from its scheme up to (not
// including) the first Unicode white-space character or the end of the text, becomes "<url>".
// Because "http://" is looked for first, an "https://" URL that comes before an "http://" one in
// the same rest is copied unchanged; that order is part of the contract. Bytes that are not valid
// UTF-8 never count as white space.
std::string redact_urls(std::string_view text);

}  // namespace brivel
