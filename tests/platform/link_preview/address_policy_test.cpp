/*
 * Checks the link-preview address rules from three sides: webLinkUrl turning free text into an
 * http or https URL, isPublicAddress sorting single addresses into local and public ones, and
 * PublicAddressPolicy choosing the address a host may be reached at, with names answered by a fake
 * resolver. Each case table pairs an input with the result the code must give.
 */
#include <gtest/gtest.h>

#include "foundation/async/event_loop.h"
#include "platform/link_preview/address_policy.h"
#include "platform/link_preview/web_link.h"
#include "tests/fakes/fake_host_resolver.h"

namespace platform {
namespace {

// Schemeless text and a leading // both get https, surrounding whitespace is trimmed and scheme
// and host are lowercased; nullptr means no URL may come back, as for other schemes, a bare
// scheme, inner spaces or empty text.
TEST(WebLinkUrl, MendsSchemelessLinksAndKeepsOnlyWebSchemes) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"example.org/a?b=1", "https://example.org/a?b=1"},
      {"  http://example.org/x \n", "http://example.org/x"},
      {"HTTPS://Example.org", "https://example.org"},
      {"//cdn.example.org/p", "https://cdn.example.org/p"},
      {"localhost:8080/admin", "https://localhost:8080/admin"},
      {"example.org:8443", "https://example.org:8443"},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"mailto:someone@example.org", nullptr},
      {"data:text/html,<b>x</b>", nullptr},
      {"ftp://example.org/file", nullptr},
      {"tarvolt://auth-callback", nullptr},
      {"https://", nullptr},
      {"two words", nullptr},
      {"", nullptr},
  };
  for (const auto& [text, expected] : cases) {
    const auto url = webLinkUrl(QString::fromUtf8(text));
    if (expected == nullptr) {
      // The streamed message dereferences url, but it is built only when the expectation fails,
      // that is when url holds a value.
      EXPECT_FALSE(url.has_value()) << text << " gave " << url->toString().toStdString();
    } else {
      ASSERT_TRUE(url.has_value()) << text;
      EXPECT_EQ(url->toString().toStdString(), expected) << text;
    }
  }
}

TEST(PublicAddress, RefusesEveryLocalRange) {
  for (const char* local : {"127.0.0.1",    "127.3.2.1",        "0.0.0.0",
                            "10.20.30.40",  "172.16.0.1",       "172.31.255.254",
                            "192.168.1.10", "169.254.169.254",  "100.64.0.1",
                            "224.0.0.251",  "255.255.255.255",  "::",
                            "::1",          "fe80::1",          "fc00::1",
                            "fd12:3456::1", "::ffff:127.0.0.1", "::ffff:10.0.0.1",
                            "::127.0.0.1",  "ff02::1",          "2001:db8::1"}) {
    EXPECT_FALSE(isPublicAddress(QHostAddress(QString::fromLatin1(local)))) << local;
  }
  for (const char* open : {"93.184.216.34", "8.8.8.8", "172.32.0.1", "192.169.0.1",
                           "2606:4700:4700::1111", "::ffff:8.8.8.8"}) {
    EXPECT_TRUE(isPublicAddress(QHostAddress(QString::fromLatin1(open)))) << open;
  }
}

TEST(PublicAddressPolicy, ChecksLiteralsAndEveryResolvedAddress) {
  auto resolver = std::make_shared<FakeHostResolver>();
  resolver->set("public.example", {QHostAddress("93.184.216.34")});
  resolver->set("intranet.example", {QHostAddress("10.0.0.5")});
  resolver->set("router.example", {QHostAddress("fe80::1")});
  // mixed.example shows that one local answer among several is enough to refuse the host.
  resolver->set("mixed.example", {QHostAddress("93.184.216.34"), QHostAddress("192.168.0.2")});
  PublicAddressPolicy policy(resolver);
  // runUntilDone drives each policy coroutine to completion, so every call yields a plain optional
  // address.
  const auto addressFor = [&](const char* host) {
    return foundation::runUntilDone(policy.addressFor(QString::fromLatin1(host)));
  };

  EXPECT_EQ(addressFor("public.example"), QHostAddress("93.184.216.34"));
  EXPECT_EQ(addressFor("8.8.8.8"), QHostAddress("8.8.8.8"));
  for (const char* refused : {"intranet.example", "router.example", "mixed.example",
                              "nowhere.example", "127.0.0.1", "[::1]", "192.168.0.1"}) {
    EXPECT_FALSE(addressFor(refused).has_value()) << refused;
  }
  // This machine's own names are never looked up.
  const qsizetype lookups = resolver->lookups().size();
  EXPECT_FALSE(addressFor("localhost").has_value());
  EXPECT_FALSE(addressFor("app.localhost").has_value());
  EXPECT_EQ(resolver->lookups().size(), lookups);
}

}  // namespace
}  // namespace platform
