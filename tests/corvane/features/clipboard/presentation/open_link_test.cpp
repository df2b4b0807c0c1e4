#include <gtest/gtest.h>

#include <vector>

#include "corvane/features/clipboard/presentation/utils/open_link.h"

namespace corvane {
namespace {

TEST(OpenLink, OpensOnlyWebLinksAndMakesSchemelessOnesHttps) {
  std::vector<QUrl> opened;
  const auto opener = [&](const QUrl& url) { opened.push_back(url); };
  EXPECT_TRUE(openLink("https://example.org/a", opener));
  EXPECT_TRUE(openLink("http://example.org", opener));
  EXPECT_TRUE(openLink("example.org/docs?q=1", opener));
  for (const char* refused :
       {"file:///home/me/.ssh/id_ed25519", "javascript:alert(1)", "tarvolt://auth-callback?code=x",
        "smb://server/share", "mailto:a@example.org", "", "not a link"}) {
    EXPECT_FALSE(openLink(refused, opener)) << refused;
  }
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].toString(), "https://example.org/a");
  EXPECT_EQ(opened[1].toString(), "http://example.org");
  EXPECT_EQ(opened[2].toString(), "https://example.org/docs?q=1");
}

}  // namespace
}  // namespace corvane
