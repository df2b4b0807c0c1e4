/*
 * A table of inputs pins down isUrl. It accepts an optional lowercase http or https scheme and a
 * dotted host, localhost, or four numeric parts. An optional numeric port may follow, then an
 * optional path starting with a slash. White space is rejected anywhere.
 */
#include "corvane/core/extensions/string_extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

TEST(IsUrl, Cases) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"example.com", true},
      {"http://example.com", true},
      {"https://sub.example.co.uk/path/to?q=1&r=2#frag", true},
      {"example.com/?q=1", true},
      {"my_host-1.dev:8443", true},
      {"localhost", true},
      {"localhost:8080/x?q=1", true},
      {"http://localhost/", true},
      {"999.1.1.1", true},
      {"https://10.0.0.1:3000/api", true},
      {"example.com/caf\u00E9", true},
      {"example.com/a\u0085b", true},  // U+0085 is no white space for the pattern
      {"", false},
      {"http://", false},
      {"example", false},
      {"localhostx", false},
      {"example.c", false},
      {"example.c0m", false},
      {"example..com", false},
      {".example.com", false},
      {"example.com.", false},
      {"exa mple.com", false},
      {"example.com?q=1", false},
      {"example.com:", false},
      {"example.com:/x", false},
      {"example.com:80x", false},
      {"HTTP://example.com", false},
      {"Https://example.com", false},
      {"ftp://example.com", false},
      {"http:/example.com", false},
      {" example.com", false},
      {"example.com ", false},
      {"example.com\n", false},
      {"example.com/path\n", false},
      {"example.com/a b", false},
      {"example.com/a\u00A0b", false},
      {"example.com/a\u3000", false},
      {"example.com/\uFEFF", false},
      {"1.2.3", false},
      {"1.2.3.4.5", false},
      {"1234.1.1.1", false},
      {"1.2.3.4.com", true},
      {"b\u00FCcher.de", false},
  };
  for (const auto& [text, expected] : cases) {
    // The text is quoted in failure output so that leading or trailing white space is visible.
    EXPECT_EQ(isUrl(text), expected) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace corvane
