/*
 * Checks that linkToOpen returns http and https links unchanged, adds https to a link with no
 * scheme, and returns nullopt for every other scheme, for empty text and for text that is not a
 * link.
 */
#include <gtest/gtest.h>

#include "corvane/features/clipboard/presentation/utils/open_link.h"

namespace corvane {
namespace {

TEST(OpenLink, OpensOnlyWebLinksAndMakesSchemelessOnesHttps) {
  EXPECT_EQ(linkToOpen("https://example.org/a"), QUrl("https://example.org/a"));
  EXPECT_EQ(linkToOpen("http://example.org"), QUrl("http://example.org"));
  EXPECT_EQ(linkToOpen("example.org/docs?q=1"), QUrl("https://example.org/docs?q=1"));
  // Each refused input is streamed into the failure message, so a failing case names itself.
  for (const char* refused :
       {"file:///home/me/.ssh/id_ed25519", "javascript:alert(1)", "tarvolt://auth-callback?code=x",
        "smb://server/share", "mailto:a@example.org", "", "not a link"}) {
    EXPECT_EQ(linkToOpen(refused), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace corvane
