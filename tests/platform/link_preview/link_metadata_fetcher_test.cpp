#include <gtest/gtest.h>

#include "foundation/async/event_loop.h"
#include "platform/link_preview/qt_link_metadata_fetcher.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_host_resolver.h"
#include "tests/fakes/fake_http_server.h"

namespace platform {
namespace {

using test_support::FakeHttpResponse;
using test_support::FakeHttpServer;
using test_support::RecordedHttpRequest;

// The one way to the test server on 127.0.0.1: the name "page.test" is sent there; every
// other host goes through the real policy (names resolved from a table).
class TestServerPolicy : public LinkAddressPolicy {
 public:
  // real_ shares the fixture's resolver, so names set there, such as intranet.test, are judged by
  // the real rules.
  explicit TestServerPolicy(std::shared_ptr<FakeHostResolver> resolver) : real_(resolver) {}
  QCoro::Task<std::optional<QHostAddress>> addressFor(QString host) override {
    if (host == QLatin1String("page.test")) co_return QHostAddress(QHostAddress::LocalHost);
    auto checking = real_.addressFor(host);
    co_return co_await std::move(checking);
  }

 private:
  PublicAddressPolicy real_;
};

// A 200 text/html response with the given body.
FakeHttpResponse page(const QByteArray& html) {
  return {200, {{"Content-Type", "text/html"}}, html};
}
// A 302 carrying only a Location header, whose value may be relative or absolute.
FakeHttpResponse redirectTo(const std::string& location) {
  return {302, {{"Location", location}}, {}};
}

class LinkMetadataFetcherTest : public ::testing::Test {
 protected:
  LinkMetadataFetcherTest() {
    resolver->set("intranet.test", {QHostAddress("10.0.0.5")});
    resolver->set("loopback.test", {QHostAddress("127.0.0.1")});
  }

  QString link(const std::string& path) const {
    // Every link names page.test on the server's port, so each request goes through the seam of
    // TestServerPolicy.
    return QString("http://page.test:%1%2").arg(server.port()).arg(QString::fromStdString(path));
  }
  // The absolute form of link, used as a Location value.
  std::string hop(const std::string& path) const { return link(path).toStdString(); }
  LinkFetchResult fetch(const QString& url) { return foundation::runUntilDone(fetcher.fetch(url)); }
  LinkFetchFailure failureOf(const QString& url) { return fetch(url).failure; }

  FakeHttpServer server;
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<FakeHostResolver> resolver = std::make_shared<FakeHostResolver>();
  // Declared after clock and resolver because members are initialised in declaration order and
  // this initialiser reads both.
  QtLinkMetadataFetcher fetcher{clock, std::make_shared<TestServerPolicy>(resolver)};
};

TEST_F(LinkMetadataFetcherTest, ReadsTitleAndOpenGraphOfThePage) {
  // The title element has surrounding whitespace, og:title must win over it, property names are
  // matched without regard to case, og:site_name is read from a name attribute, the relative
  // og:image is resolved against the page URL, and the title inside svg is ignored.
  server.setHandler([](const RecordedHttpRequest&) {
    return page(
        "<!doctype html><html><head><title>  Plain\n title </title>"
        "<meta property=\"og:title\" content=\"Card title\">"
        "<meta property=\"OG:Description\" content=\"What the page is about\">"
        "<meta name=\"og:site_name\" content=\"Example\">"
        "<meta property=\"og:image\" content=\"/img/card.png\">"
        "</head><body><svg><title>icon</title></svg></body></html>");
  });
  const LinkFetchResult result = fetch(link("/article"));
  ASSERT_TRUE(result.ok()) << describe(result.failure);
  EXPECT_EQ(result.metadata->title, "Card title");
  EXPECT_EQ(result.metadata->description, "What the page is about");
  EXPECT_EQ(result.metadata->siteName, "Example");
  EXPECT_EQ(result.metadata->image.toString(), link("/img/card.png"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target, "/article");
  // Connected to the approved address, named as the link names it.
  EXPECT_EQ(server.requests()[0].header("host"), "page.test:" + std::to_string(server.port()));
}

// Without og:title the title element is used, an unquoted property is still read, and a
// javascript: image leaves image empty; a title found only inside svg, like an empty document,
// gives an empty title.
TEST(LinkMetadataParse, FallsBackToTheTitleElementAndDropsNonWebImages) {
  const LinkMetadata m = parseLinkMetadata(
      "<title>Only a title</title><meta property=og:image content=\"javascript:alert(1)\">"
      "<svg><title>drawing</title></svg>",
      QUrl("https://example.org/a/b"));
  EXPECT_EQ(m.title, "Only a title");
  EXPECT_TRUE(m.image.isEmpty());
  EXPECT_TRUE(parseLinkMetadata("", QUrl("https://example.org")).title.isEmpty());
  EXPECT_EQ(parseLinkMetadata("<svg><title>drawing</title></svg>", QUrl("https://e.org")).title,
            "");
}

TEST_F(LinkMetadataFetcherTest, KeepsAResultForADay) {
  int served = 0;
  server.setHandler([&](const RecordedHttpRequest&) {
    ++served;
    return page("<title>Visit " + QByteArray::number(served) + "</title>");
  });
  EXPECT_EQ(fetch(link("/daily")).metadata->title, "Visit 1");
  // 23 h 59 min is still inside the day, so the cached Visit 1 comes back with no request; one
  // more minute expires the entry and the server is asked again.
  clock->advance(std::chrono::hours(23) + std::chrono::minutes(59));
  EXPECT_EQ(fetch(link("/daily")).metadata->title, "Visit 1");
  EXPECT_EQ(server.requests().size(), 1u);
  clock->advance(std::chrono::minutes(1));
  EXPECT_EQ(fetch(link("/daily")).metadata->title, "Visit 2");
  EXPECT_EQ(server.requests().size(), 2u);
  // Another address has its own entry; a failure is not kept.
  server.setStatus(500);
  server.setHandler({});
  // Both failing fetches of /other reach the server, making requests 3 and 4, so the 500 answer
  // was not kept.
  EXPECT_EQ(failureOf(link("/other")), LinkFetchFailure::httpError);
  EXPECT_EQ(failureOf(link("/other")), LinkFetchFailure::httpError);
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(LinkMetadataFetcherTest, RefusesSchemesOtherThanHttpAndHttps) {
  EXPECT_EQ(failureOf("file:///etc/passwd"), LinkFetchFailure::schemeNotAllowed);
  EXPECT_EQ(failureOf("javascript:alert(1)"), LinkFetchFailure::schemeNotAllowed);
  EXPECT_EQ(failureOf(QString("ftp://page.test:%1/").arg(server.port())),
            LinkFetchFailure::schemeNotAllowed);
  // Text that is no link at all gives invalidLink rather than schemeNotAllowed, and none of these
  // four reach the server.
  EXPECT_EQ(failureOf("not a link"), LinkFetchFailure::invalidLink);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(LinkMetadataFetcherTest, NeverReachesLocalAddresses) {
  // The real policy, without the test seam: the server on 127.0.0.1 is refused however named.
  auto realResolver = std::make_shared<FakeHostResolver>();
  realResolver->set("page.test", {QHostAddress("127.0.0.1")});
  QtLinkMetadataFetcher real(clock, std::make_shared<PublicAddressPolicy>(realResolver));
  for (const QString& url :
       {server.url("/").toString(), QString("http://localhost:%1/").arg(server.port()),
        QString("http://[::1]:%1/").arg(server.port()), link("/"),
        QString("http://2130706433:%1/").arg(server.port()), QString("http://169.254.169.254/"),
        QString("http://192.168.1.1/"), QString("http://10.0.0.1/")}) {
    EXPECT_EQ(foundation::runUntilDone(real.fetch(url)).failure,
              LinkFetchFailure::addressNotAllowed)
        << url.toStdString();
  }
  // Names that resolve to local addresses, through the seam's real part.
  EXPECT_EQ(failureOf(QString("http://intranet.test:%1/").arg(server.port())),
            LinkFetchFailure::addressNotAllowed);
  EXPECT_EQ(failureOf(QString("http://loopback.test:%1/").arg(server.port())),
            LinkFetchFailure::addressNotAllowed);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(LinkMetadataFetcherTest, FollowsAtMostFiveRedirectsAndChecksEveryHop) {
  const int port = server.port();
  // /chain/N redirects to /chain/N-1, with a relative Location for odd N and an absolute one for
  // even N, until N is 0, which serves the page.
  server.setHandler([&](const RecordedHttpRequest& request) {
    const std::string& t = request.target;
    if (t.rfind("/chain/", 0) == 0) {
      const int left = std::stoi(t.substr(7));
      if (left == 0) return page("<title>End of chain</title>");
      // Relative and absolute locations alike.
      return redirectTo(left % 2 ? "/chain/" + std::to_string(left - 1)
                                 : hop("/chain/" + std::to_string(left - 1)));
    }
    if (t == "/to-loopback") return redirectTo("http://127.0.0.1:" + std::to_string(port) + "/x");
    if (t == "/to-intranet")
      return redirectTo("http://intranet.test:" + std::to_string(port) + "/");
    if (t == "/to-file") return redirectTo("file:///etc/passwd");
    if (t == "/to-ftp") return redirectTo("ftp://page.test/");
    return FakeHttpResponse{404, {}, {}};
  });

  // Five redirects plus the final page make six requests, and metadata->url is the last hop rather
  // than the link asked for.
  const LinkFetchResult five = fetch(link("/chain/5"));
  ASSERT_TRUE(five.ok()) << describe(five.failure);
  EXPECT_EQ(five.metadata->title, "End of chain");
  EXPECT_EQ(five.metadata->url.toString(), link("/chain/0"));
  EXPECT_EQ(server.requests().size(), 6u);

  // /chain/6 to /chain/1 are six redirect responses, requests 7 to 12; the sixth Location is
  // refused without a request, so the total stops at 12.
  EXPECT_EQ(failureOf(link("/chain/6")), LinkFetchFailure::tooManyRedirects);
  EXPECT_EQ(server.requests().size(), 12u);  // the sixth redirect is not followed

  for (const auto& [path, failure] : std::vector<std::pair<std::string, LinkFetchFailure>>{
           {"/to-loopback", LinkFetchFailure::addressNotAllowed},
           {"/to-intranet", LinkFetchFailure::addressNotAllowed},
           {"/to-file", LinkFetchFailure::schemeNotAllowed},
           {"/to-ftp", LinkFetchFailure::schemeNotAllowed},
           {"/missing", LinkFetchFailure::httpError}}) {
    // Each bad case costs exactly one request: the refused hop is never fetched, and /missing
    // fails on its first response.
    const std::size_t before = server.requests().size();
    EXPECT_EQ(failureOf(link(path)), failure) << path;
    EXPECT_EQ(server.requests().size(), before + 1) << path;
  }
}

TEST_F(LinkMetadataFetcherTest, ReadsOnlyTheFirstMegabyte) {
  server.setHandler([](const RecordedHttpRequest&) {
    // Two megabytes of spaces push og:title past the first megabyte, so only the title element
    // before the cut is seen and the fetch still succeeds.
    QByteArray html = "<html><head><title>Head</title>";
    html += QByteArray(2 * 1024 * 1024, ' ');
    html += "<meta property=\"og:title\" content=\"Past the cut\"></head></html>";
    return page(html);
  });
  const LinkFetchResult result = fetch(link("/huge"));
  ASSERT_TRUE(result.ok()) << describe(result.failure);
  EXPECT_EQ(result.metadata->title, "Head");
}

TEST_F(LinkMetadataFetcherTest, GivesUpAfterTenSeconds) {
  // The silent server takes the request and never answers, so only the fake clock ends the fetch:
  // 9999 ms leaves it pending and the next millisecond gives timedOut.
  server.setSilent(true);
  auto fetching = fetcher.fetch(link("/slow"));
  // Waiting for the request first means the clock moves only once the fetch has reached the
  // server.
  ASSERT_TRUE(server.waitForRequests(1));
  clock->advance(std::chrono::milliseconds(9999));
  EXPECT_FALSE(fetching.isReady());
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(foundation::runUntilDone(std::move(fetching)).failure, LinkFetchFailure::timedOut);
}

}  // namespace
}  // namespace platform
