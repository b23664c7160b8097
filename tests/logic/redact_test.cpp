/*
 * Table-driven tests pin down two redaction helpers. Each case pairs an input with the exact
 * expected output, and the loop compares them with EXPECT_EQ so every row runs even after one
 * fails. redact_urls is checked on where a URL ends, and redact_uri on which schemes it keeps.
 */
#include "logic/redact.hpp"

#include <gtest/gtest.h>

namespace brivel {
namespace {

TEST(RedactUrlsTest, ReplacesEveryUrlUpToWhiteSpaceOrTheEnd) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  const Case cases[] = {
      {"", ""},
      {"no address here", "no address here"},
      {"error sending request to https://updates.example.test/updates/latest.json (refused)",
       "error sending request to <url> (refused)"},
      {"failed: https://h/x", "failed: <url>"},
      {"https://h/x", "<url>"},
      {"http://a/1 and http://b/2 end", "<url> and <url> end"},
      {"https://a/1 then https://b/2", "<url> then <url>"},
      {"tab\thttp://a/1\tafter", "tab\t<url>\tafter"},
      {"line http://a/1\nnext", "line <url>\nnext"},
      {"cr http://a/1\rnext", "cr <url>\rnext"},
      {"form feed http://a/1\fx", "form feed <url>\fx"},
      {"vertical tab http://a/1\vx", "vertical tab <url>\vx"},
      // Unicode white space ends a URL too: NEL, no-break space, ogham, en quad, hair space,
      // line and paragraph separators, narrow no-break space, medium mathematical space,
      // ideographic space.
      {"http://a/1\u0085x", "<url>\u0085x"},
      {"http://a/1\u00a0x", "<url>\u00a0x"},
      {"http://a/1\u1680x", "<url>\u1680x"},
      {"http://a/1\u2000x", "<url>\u2000x"},
      {"http://a/1\u200ax", "<url>\u200ax"},
      {"http://a/1\u2028x", "<url>\u2028x"},
      {"http://a/1\u2029x", "<url>\u2029x"},
      {"http://a/1\u202fx", "<url>\u202fx"},
      {"http://a/1\u205fx", "<url>\u205fx"},
      {"http://a/1\u3000x", "<url>\u3000x"},
      // Other characters, also non-ASCII ones and invalid bytes, belong to the URL.
      {"http://a/ñandú?q=1#f) more", "<url> more"},
      {"http://a/\u200b zero width space is not white space",
       "<url> zero width space is not "
       "white space"},
      {"http://a/\xff\xfe bad bytes", "<url> bad bytes"},
      {"http://a/\xe2\x80 truncated sequence", "<url> truncated sequence"},
      // Schemes are matched exactly.
      {"HTTP://a/1 ftp://b/2", "HTTP://a/1 ftp://b/2"},
      {"http:// bare scheme", "<url> bare scheme"},
      {"xhttp://a/1 y", "x<url> y"},
  };
  for (const Case& c : cases) {
    // Streaming the input into the assertion names the failing row, which the shared loop would
    // otherwise hide.
    EXPECT_EQ(redact_urls(c.text), c.redacted) << c.text;
  }
}

// Mixed http and https URLs in either order must all be replaced.
TEST(RedactUrlsTest, RedactsEveryUrlWhateverTheOrderOfTheSchemes) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  const Case cases[] = {
      {"https://a/1 then http://b/2", "<url> then <url>"},
      {"http://b/2 then https://a/1", "<url> then <url>"},
      {"https://a/?token=1 http://b/ https://c/?key=2", "<url> <url> <url>"},
      {"redirect from https://a/x to http://b/y failed", "redirect from <url> to <url> failed"},
      {"https://a/1\nhttp://b/2\nhttps://c/3", "<url>\n<url>\n<url>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_urls(c.text), c.redacted) << c.text;
  }
}

TEST(RedactUriTest, KeepsOnlyTheScheme) {
  struct Case {
    const char* uri;
    const char* redacted;
  };
  const Case cases[] = {
      {"https://example.org/private/token?key=1", "https:<url>"},
      {"http://a/", "http:<url>"},
      {"file:///home/ana/notas.txt", "file:<url>"},
      {"about:blank", "about:<url>"},
      {"data:text/html,<script>", "data:<url>"},
      {"svn+ssh://host/repo", "svn+ssh:<url>"},
      {"", "<url>"},
      {"no scheme here", "<url>"},
      {":nothing-before", "<url>"},
      {"1http://a/", "<url>"},
      {"/etc/passwd:x", "<url>"},
      {"we ird:x", "<url>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_uri(c.uri), c.redacted) << c.uri;
  }
}

}  // namespace
}  // namespace brivel
